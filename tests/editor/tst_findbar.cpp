#include "capturingmainwindow.h"
#include "findbar.h"
#include "nodetag.h"
#include "teststep.h"
#include "treetext.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

//   [.1] Start
//     [.2] Messen |MessU
//     [.3] Licht
//       [.4] Licht an |LichtEin
//       [.5] Lüfter |Fan
//   [.6] Ende |messEnde
const QStringList menu{u"Start"_qs,           u"  Messen |MessU"_qs, u"  Licht"_qs, u"    Licht an |LichtEin"_qs,
                       u"    Lüfter |Fan"_qs, u"Ende |messEnde"_qs};

class Window : public WindowFixture
{
public:
    Window() { setTree(menu); }

    FindBar *bar() const { return form.findBar(); }
    QString selectedKey()
    {
        const MenuNode *selected = form.state().selectedNode();
        return selected ? selected->key() : QString();
    }
    QString count() const { return bar()->countLabel()->text(); }

    void select(const QString &key)
    {
        if (!key.isEmpty())
            form.state().setSelectedNode(tree().find(key));
        form.treeView()->setFocus();
        QTRY_VERIFY(form.treeView()->hasFocus());
    }

    void openAndType(const QString &text, Qt::KeyboardModifiers with = Qt::ControlModifier, Qt::Key key = Qt::Key_F)
    {
        QTest::keyClick(form.treeView(), key, with);
        QTRY_VERIFY(bar()->isVisible());
        QTRY_VERIFY(bar()->searchField()->hasFocus());
        QTest::keyClicks(bar()->searchField(), text);
    }
};

} // namespace

// Strg+F finds entries by their texts and function texts as the user types; Strg+H replaces
// in the function texts.
class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typingSelectsTheFirstMatchFromTheSelection_data();
    void typingSelectsTheFirstMatchFromTheSelection();
    void keysGoRoundTheMatches();
    void escapeGivesTheTreeItsPlaceAndTheFocusBack();
    void replaceAllIsOneStep();
    void theSearchFieldHasItsClearButton_data();
    void theSearchFieldHasItsClearButton();

private:
    QTemporaryDir m_dataHome;
};

void TestFindBar::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestFindBar::typingSelectsTheFirstMatchFromTheSelection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedSelected");
    QTest::addColumn<QString>("expectedCount");

    QTest::newRow("an entry text, any case, opening its menu")
        << u".2"_qs << u"LICHT AN"_qs << u".4"_qs << u"1 von 1"_qs;
    QTest::newRow("the selection itself first") << u".3"_qs << u"licht"_qs << u".3"_qs << u"1 von 2"_qs;
    QTest::newRow("a function text") << u".1"_qs << u"fan"_qs << u".5"_qs << u"1 von 1"_qs;
    QTest::newRow("from the selection on, round the end") << u".5"_qs << u"mess"_qs << u".6"_qs << u"2 von 2"_qs;
    QTest::newRow("umlauts match their own case") << u".1"_qs << u"LÜ"_qs << u".5"_qs << u"1 von 1"_qs;
    // "L" finds "Licht" on the way; the selection stays at the last match.
    QTest::newRow("but no other letter") << u".1"_qs << u"Lufter"_qs << u".3"_qs << u"kein Treffer"_qs;
    QTest::newRow("nothing selected: from the first node") << QString() << u"e"_qs << u".2"_qs << u"1 von 4"_qs;
}

void TestFindBar::typingSelectsTheFirstMatchFromTheSelection()
{
    QFETCH(QString, selected);
    QFETCH(QString, typed);
    QFETCH(QString, expectedSelected);
    QFETCH(QString, expectedCount);

    Window window;
    STEP(window.show());
    STEP(window.select(selected));
    STEP(window.openAndType(typed));

    QCOMPARE(window.selectedKey(), expectedSelected.isEmpty() ? selected : expectedSelected);
    QCOMPARE(window.count(), expectedCount);
    if (MenuNode *node = window.form.state().selectedNode()) {
        const QRect row = window.form.treeView()->visualRect(window.tree().indexOf(node));
        QVERIFY(window.form.treeView()->viewport()->rect().contains(row));
    }
    // The focus stays in the field for more typing.
    QVERIFY(window.bar()->searchField()->hasFocus());
}

void TestFindBar::keysGoRoundTheMatches()
{
    Window window;
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    STEP(window.openAndType(u"licht"_qs));
    QCOMPARE(window.selectedKey(), u".3"_qs);

    QTest::keyClick(window.bar()->searchField(), Qt::Key_Return);
    QCOMPARE(window.selectedKey(), u".4"_qs);
    QCOMPARE(window.count(), u"2 von 2"_qs);
    QTest::keyClick(window.bar()->searchField(), Qt::Key_F3);
    QCOMPARE(window.selectedKey(), u".3"_qs);
    QCOMPARE(window.count(), u"1 von 2"_qs);
    QTest::keyClick(window.bar()->searchField(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(window.selectedKey(), u".4"_qs);

    // Closed, the bar's search still goes on with F3 from the tree.
    QTest::keyClick(window.bar()->searchField(), Qt::Key_Escape);
    QTRY_VERIFY(window.form.treeView()->hasFocus());
    QTest::keyClick(window.form.treeView(), Qt::Key_F3);
    QCOMPARE(window.selectedKey(), u".3"_qs);
}

void TestFindBar::escapeGivesTheTreeItsPlaceAndTheFocusBack()
{
    Window window;
    STEP(window.show());
    const QRect tree = window.form.treeView()->geometry();
    STEP(window.select(u".1"_qs));
    STEP(window.openAndType(u"x"_qs));
    QVERIFY(window.form.treeView()->geometry().height() < tree.height());
    QVERIFY(!window.form.treeView()->geometry().intersects(window.bar()->geometry()));
    QVERIFY(!window.bar()->replaceField()->isVisible());

    QTest::keyClick(window.bar()->searchField(), Qt::Key_Escape);
    QTRY_VERIFY(!window.bar()->isVisible());
    QCOMPARE(window.form.treeView()->geometry(), tree);
    QTRY_VERIFY(window.form.treeView()->hasFocus());
}

void TestFindBar::replaceAllIsOneStep()
{
    Window window;
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    STEP(window.openAndType(u"mess"_qs, Qt::ControlModifier, Qt::Key_H));
    QVERIFY(window.bar()->replaceField()->isVisible());
    QTest::keyClicks(window.bar()->replaceField(), u"Mess2"_qs);
    const int steps = window.form.history().index();
    const QStringList before = TreeText::flatten(window.tree(), TreeText::Keys::Shown);

    QTest::mouseClick(window.bar()->replaceAllButton(), Qt::LeftButton);

    // Only the function texts change: "Messen" stays.
    QCOMPARE(TreeText::flatten(window.tree()),
             (QStringList{u"Start"_qs, u"  Messen |Mess2U"_qs, u"  Licht"_qs, u"    Licht an |LichtEin"_qs,
                          u"    Lüfter |Fan"_qs, u"Ende |Mess2Ende"_qs}));
    QCOMPARE(window.count(), u"2 Stellen in 2 Funktionstexten ersetzt"_qs);
    QCOMPARE(window.form.history().index(), steps + 1);
    window.form.history().undo();
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), before);
}

// The button that empties the search field comes after the window's first frame, or when the
// bar opens before that; either way the user finds it there, and it empties the field.
void TestFindBar::theSearchFieldHasItsClearButton_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("after the first frame") << true;
    QTest::newRow("opened in a window never shown") << false;
}

void TestFindBar::theSearchFieldHasItsClearButton()
{
    QFETCH(bool, shown);
    Window window;
    QLineEdit *field = window.bar()->searchField();
    if (shown) {
        STEP(window.show());
        QTRY_VERIFY(field->isClearButtonEnabled());
        window.openAndType(u"Licht"_qs);
    } else {
        window.bar()->open(false);
        QVERIFY(field->isClearButtonEnabled());
        field->setText(u"Licht"_qs);
    }
    auto *clear = field->findChild<QToolButton *>();
    QVERIFY(clear);
    clear->click();
    QCOMPARE(field->text(), QString());
}

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
