#include "capturingmainwindow.h"
#include "menucommands.h"
#include "menutree.h"
#include "menutreeview.h"
#include "treetext.h"

#include <QAction>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace MenuCommands;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Handles whatever the window has left to do, as its event loop would before it waits again.
void handleEvents()
{
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// What the screen shows of the viewport: on the offscreen platform, the window's backing store.
QImage shownOn(const QWidget *viewport)
{
    const QPoint corner = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->screen()
        ->grabWindow(viewport->window()->winId(), corner.x(), corner.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The viewport as a paint of every row from scratch draws it.
QImage paintedAfresh(QWidget *viewport)
{
    return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Fifty entries under "Start", opened; the last ones are below the screen.
QStringList longMenu()
{
    QStringList lines{u"Start |Init"_qs};
    for (int i = 0; i < 50; ++i)
        lines.append(u"  Eintrag %1 |Routine%1"_qs.arg(i));
    lines.append(u"Info |ShowInfo"_qs);
    return lines;
}

} // namespace

// A large tree shows only its screenful of rows, but every paint draws all of them: an edit
// whose rows and findings change together must paint the tree once, not once for the findings
// and again for the layout of the new rows.
class TestTreeRepaint : public QObject
{
    Q_OBJECT

private slots:
    void anEditPaintsTheTreeOnce_data();
    void anEditPaintsTheTreeOnce();
    // The command itself repaints nothing, not even where it scrolls to the entry it made or
    // selects another: the layout of the new rows repaints them, and the screen then shows
    // every changed row as a paint from scratch would.
    void anEditLeavesItsPaintToTheLayout_data();
    void anEditLeavesItsPaintToTheLayout();
};

void TestTreeRepaint::anEditPaintsTheTreeOnce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("key");

    // The new entry has no routine: a warning, and new counts.
    QTest::newRow("einfügen") << int(Insert) << ".2";
    QTest::newRow("löschen") << int(Delete) << ".3";
    QTest::newRow("einrücken") << int(Indent) << ".3";
    QTest::newRow("ausrücken") << int(Outdent) << ".4";
}

void TestTreeRepaint::anEditPaintsTheTreeOnce()
{
    QFETCH(int, command);
    QFETCH(QString, key);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CapturingMainWindow window(directory.path());
    MenuTree &tree = window.state().tree();
    tree.clear();
    window.state().setLastKey(
        TreeText::build(tree, {u"Start |Init"_qs, u"Info |ShowInfo"_qs, u"Hilfe |Help"_qs, u"  Mehr |More"_qs}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.state().setSelectedNode(tree.find(key));
    handleEvents();

    PaintCounter counter;
    window.treeView()->viewport()->installEventFilter(&counter);
    QAction *item = window.popupItem(command);
    QVERIFY(item);
    item->trigger();
    handleEvents();
    QVERIFY(window.failures.isEmpty());
    QCOMPARE(counter.paints, 1);
}

void TestTreeRepaint::anEditLeavesItsPaintToTheLayout_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("scrolls");

    // "einfügen" on "Start" scrolls down to the new last entry.
    QTest::newRow("einfügen, scrolls") << int(Insert) << ".1" << true;
    QTest::newRow("einfügen") << int(Insert) << ".2" << false;
    QTest::newRow("löschen, selects the next") << int(Delete) << ".3" << false;
    QTest::newRow("einrücken") << int(Indent) << ".3" << false;
    // The entry goes to the top level after all of Start's: the view follows it down.
    QTest::newRow("ausrücken, scrolls") << int(Outdent) << ".2" << true;
    QTest::newRow("nach unten") << int(MoveDown) << ".2" << false;
}

void TestTreeRepaint::anEditLeavesItsPaintToTheLayout()
{
    QFETCH(int, command);
    QFETCH(QString, key);
    QFETCH(bool, scrolls);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CapturingMainWindow window(directory.path());
    MenuTree &tree = window.state().tree();
    tree.clear();
    window.state().setLastKey(TreeText::build(tree, longMenu()));
    tree.setExpanded(tree.first(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.state().setSelectedNode(tree.find(key));
    handleEvents();
    QWidget *viewport = window.treeView()->viewport();
    const QImage before = shownOn(viewport);
    QCOMPARE(before, paintedAfresh(viewport));
    const int firstRow = window.treeView()->verticalScrollBar()->value();

    PaintCounter counter;
    viewport->installEventFilter(&counter);
    QAction *item = window.popupItem(command);
    QVERIFY(item);
    item->trigger();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(counter.paints, 0);
    handleEvents();
    QVERIFY(window.failures.isEmpty());
    QCOMPARE(counter.paints, 1);
    const QImage after = shownOn(viewport);
    QVERIFY(after != before);
    QCOMPARE(after, paintedAfresh(viewport));
    QCOMPARE(window.treeView()->verticalScrollBar()->value() != firstRow, scrolls);
}

QTEST_MAIN(TestTreeRepaint)
#include "tst_treerepaint.moc"
