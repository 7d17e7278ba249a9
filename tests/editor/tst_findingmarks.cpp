#include "capturingmainwindow.h"
#include "devicepreview.h"
#include "menucommands.h"
#include "nodetag.h"
#include "teststep.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Start opens [Messen, Info]; Messen opens [Spannung, Strom, an entry without a text].
const QByteArray menu = "1-Start|\r\n"
                        "1.1-Messen|\r\n"
                        "1.1.1-Spannung|a, b\r\n"
                        "1.1.2-Strom|\r\n"
                        "1.1.3-|x\r\n"
                        "1.2-Info|ShowInfo\r\n"
                        "2-Ende|Off\r\n"
                        "3-Ruhig|\r\n"
                        "3.1-Aus|Off\r\n";

class Window : public WindowFixture
{
public:
    Window() { writeMenuFile(menu); }

    void show()
    {
        WindowFixture::show();
        load();
    }

    int rowOf(const MenuNode *node) { return form.treeView()->rowOfIndex(form.state().tree().indexOf(node)); }
};

} // namespace

// The marks of the tree's rows: a closed row shows what its subtree finds, and the marks follow
// the "Funktion :" field as it is typed.
class TestFindingMarks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closedRowShowsWhatItHides_data();
    void closedRowShowsWhatItHides();
    void marksFollowTheTypedFunctionText();
};

void TestFindingMarks::initTestCase()
{
    static QTemporaryDir settings;
    QVERIFY(settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
}

void TestFindingMarks::closedRowShowsWhatItHides_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<QString>("tooltip");

    const int error = int(MenuTreeView::Marker::Error);
    const int none = int(MenuTreeView::Marker::None);
    QTest::newRow("closed, an error and warnings below")
        << "Start" << false << error << u"1 Fehler, 2 Warnungen darunter"_qs;
    QTest::newRow("open, the rows show them") << "Start" << true << none << QString();
    QTest::newRow("closed, nothing below") << "Ruhig" << false << none << QString();
    QTest::newRow("a routine's row") << "Ende" << false << none << QString();
}

void TestFindingMarks::closedRowShowsWhatItHides()
{
    QFETCH(QString, key);
    QFETCH(bool, expanded);
    QFETCH(int, hidden);
    QFETCH(QString, tooltip);
    Window window;
    STEP(window.show());
    MenuNode *node = window.nodeWithText(key);
    QVERIFY(node);
    window.form.state().tree().setExpanded(node, expanded);
    const int row = window.rowOf(node);
    QVERIFY(row >= 0);
    QCOMPARE(int(window.form.treeView()->hiddenMarkerOfRow(row)), hidden);
    const QString text = window.form.treeView()->findingsText(window.form.state().tree().indexOf(node));
    QCOMPARE(text.section(u'\n', -1), tooltip);
    // Below a closed row, a second closed row counts its own subtree only.
    if (key == u"Start" && !expanded) {
        window.form.state().tree().setExpanded(node, true);
        QCOMPARE(int(window.form.treeView()->hiddenMarkerOfRow(window.rowOf(window.nodeWithText(u"Messen"_qs)))),
                 int(MenuTreeView::Marker::Error));
    }
}

// Typed, a function text shows its findings in the row and the preview at once; the node keeps
// its own text until the usual moment.
void TestFindingMarks::marksFollowTheTypedFunctionText()
{
    Window window;
    STEP(window.show());
    MenuTree &tree = window.form.state().tree();
    tree.setExpandedFrom(tree.first(), true);
    MenuNode *info = window.nodeWithText(u"Info"_qs);
    window.form.state().setSelectedNode(info);
    window.form.history().selectNode(info);
    window.form.setPreviewOpen(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.form.devicePreview()));
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    const int row = window.rowOf(info);
    QCOMPARE(window.form.treeView()->markerOfRow(row), MenuTreeView::Marker::None);
    QLineEdit *field = window.form.functionField();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, u"a, b"_qs);
    QCOMPARE(window.form.treeView()->markerOfRow(row), MenuTreeView::Marker::Error);
    QCOMPARE(functionTextOf(info), u"ShowInfo"_qs);
    QVERIFY(window.form.devicePreview()->findingsLine()->text().contains(u"Fehler: "_qs));
    QCOMPARE(window.form.treeView()->hiddenMarkerOfRow(window.rowOf(window.nodeWithText(u"Start"_qs))),
             MenuTreeView::Marker::None);
    tree.setExpanded(window.nodeWithText(u"Start"_qs), false);
    QCOMPARE(window.form.treeView()->hiddenMarkerOfRow(window.rowOf(window.nodeWithText(u"Start"_qs))),
             MenuTreeView::Marker::Error);
    tree.setExpanded(window.nodeWithText(u"Start"_qs), true);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, u"ShowInfo"_qs);
    QCOMPARE(window.form.treeView()->markerOfRow(row), MenuTreeView::Marker::None);
    QVERIFY(!window.form.devicePreview()->findingsLine()->text().contains(u"Fehler: "_qs));
}

QTEST_MAIN(TestFindingMarks)
#include "tst_findingmarks.moc"
