#include "capturingmainwindow.h"
#include "menucommands.h"
#include "menuclip.h"
#include "teststep.h"
#include "treetext.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace MenuCommands;

namespace {

QStringList shownTree(const MenuTree &tree)
{
    return TreeText::flatten(tree, TreeText::Keys::Shown);
}

// The window on a tree of the test's, its model watched, driven by keys on the tree.
class Window : public WindowFixture
{
public:
    explicit Window(const QStringList &lines) { setTree(lines); }

    void select(const QString &key)
    {
        if (key.isEmpty())
            return;
        MenuNode *selected = node(key);
        QVERIFY2(selected, qPrintable(key));
        WindowFixture::select(selected);
        view()->setFocus();
        QTRY_VERIFY(view()->hasFocus());
    }

    void press(const QKeySequence &keys)
    {
        for (int i = 0; i < keys.count(); ++i)
            QTest::keyClick(view(), keys[i].key(), keys[i].keyboardModifiers());
    }

    // The in-place editor of the selected node, while one is open.
    QLineEdit *editor()
    {
        const MenuNode *selected = form.state().selectedNode();
        return selected ? qobject_cast<QLineEdit *>(view()->indexWidget(tree().indexOf(selected))) : nullptr;
    }

    bool inSight(const MenuNode *shown)
    {
        const QRect row = view()->visualRect(tree().indexOf(shown));
        return row.isValid() && view()->viewport()->rect().contains(row);
    }
};

} // namespace

// The arranging commands from the keyboard, as their rows of the table of commands give them:
// each one step, undone and redone, the view following.
class TestArrangingKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysArrangeTheTree_data();
    void keysArrangeTheTree();
    void returnAddsAnEntryAfterAndRenamesIt();
    void escapeKeepsLeer();
    void returnInTheOpenPopupRunsTheChosenItem();
    void insertOpensTheNodeAndShowsTheNewChild();
    void clipboardHoldsTextAndEntries();
    void textFromAnotherProgramIsPasted();
    void aPasteThatCannotBeStoredIsRefused();
    void undoAndRedoAreGreyedOutWithNothingToDo();

private:
    QTemporaryDir m_dataHome;
};

void TestArrangingKeys::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestArrangingKeys::keysArrangeTheTree_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedSelected");
    QTest::addColumn<int>("steps");

    const QStringList abc{u"A"_qs, u"B |fb"_qs, u"  B1"_qs, u"C"_qs};
    QTest::newRow("Alt+Up") << abc << u".2"_qs << u"Alt+Up"_qs
                            << QStringList{u"[.2] B |fb"_qs, u"  [.3] B1"_qs, u"[.1] A"_qs, u"[.4] C"_qs} << u".2"_qs
                            << 1;
    QTest::newRow("Alt+Up at the top: no step")
        << abc << u".1"_qs << u"Alt+Up"_qs << QStringList{u"[.1] A"_qs, u"[.2] B |fb"_qs, u"  [.3] B1"_qs, u"[.4] C"_qs}
        << u".1"_qs << 0;
    QTest::newRow("Alt+Down twice") << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << u".1"_qs << u"Alt+Down, Alt+Down"_qs
                                    << QStringList{u"[.2] B"_qs, u"[.3] C"_qs, u"[.1] A"_qs} << u".1"_qs << 2;
    QTest::newRow("Alt+Down at the end: no step")
        << abc << u".4"_qs << u"Alt+Down"_qs
        << QStringList{u"[.1] A"_qs, u"[.2] B |fb"_qs, u"  [.3] B1"_qs, u"[.4] C"_qs} << u".4"_qs << 0;
    QTest::newRow("Ctrl+D") << abc << u".2"_qs << u"Ctrl+D"_qs
                            << QStringList{u"[.1] A"_qs,     u"[.2] B |fb"_qs, u"  [.3] B1"_qs,
                                           u"[.5] B |fb"_qs, u"  [.6] B1"_qs,  u"[.4] C"_qs}
                            << u".5"_qs << 1;
    QTest::newRow("Ctrl+X") << abc << u".2"_qs << u"Ctrl+X"_qs << QStringList{u"[.1] A"_qs, u"[.4] C"_qs} << u".4"_qs
                            << 1;
    QTest::newRow("Ctrl+C, Ctrl+V") << abc << u".2"_qs << u"Ctrl+C, Ctrl+V"_qs
                                    << QStringList{u"[.1] A"_qs,     u"[.2] B |fb"_qs,  u"  [.3] B1"_qs,
                                                   u"[.5] B |fb"_qs, u"  [.6] B1 |"_qs, u"[.4] C"_qs}
                                    << u".5"_qs << 1;
    QTest::newRow("Ctrl+C, Ctrl+Shift+V") << QStringList{u"A"_qs, u"B"_qs} << u".1"_qs << u"Ctrl+C, Ctrl+Shift+V"_qs
                                          << QStringList{u"[.1] A"_qs, u"  [.3] A |"_qs, u"[.2] B"_qs} << u".3"_qs << 1;
    QTest::newRow("Ctrl+X, Ctrl+V elsewhere")
        << abc << u".2"_qs << u"Ctrl+X, Ctrl+V"_qs
        << QStringList{u"[.1] A"_qs, u"[.4] C"_qs, u"[.5] B |fb"_qs, u"  [.6] B1 |"_qs} << u".5"_qs << 2;
}

// Each key sequence, then Ctrl+Z as often as it made steps gives the tree back, and Ctrl+Y as
// often the arranged one, keys and selection included.
void TestArrangingKeys::keysArrangeTheTree()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, selected);
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedSelected);
    QFETCH(int, steps);

    QApplication::clipboard()->clear();
    Window window(tree);
    STEP(window.show());
    STEP(window.select(selected));
    const QStringList before = shownTree(window.tree());
    const int stepsBefore = window.form.history().index();

    window.press(QKeySequence(keys));

    QCOMPARE(shownTree(window.tree()), expected);
    QCOMPARE(window.form.state().selectedNode(), window.node(expectedSelected));
    QVERIFY(window.inSight(window.form.state().selectedNode()));
    QCOMPARE(window.form.history().index() - stepsBefore, steps);
    QVERIFY(window.form.failures.isEmpty());

    for (int i = 0; i < steps; ++i)
        window.press(QKeySequence(u"Ctrl+Z"_qs));
    QCOMPARE(shownTree(window.tree()), before);
    QCOMPARE(window.form.state().selectedNode(), window.node(selected));
    for (int i = 0; i < steps; ++i)
        window.press(QKeySequence(u"Ctrl+Y"_qs));
    QCOMPARE(shownTree(window.tree()), expected);
}

void TestArrangingKeys::returnAddsAnEntryAfterAndRenamesIt()
{
    Window window({u"A"_qs, u"  A1"_qs, u"  A2"_qs, u"B"_qs});
    STEP(window.show());
    STEP(window.select(u".2"_qs));

    window.press(QKeySequence(Qt::Key_Return));
    QCOMPARE(window.form.state().selectedNode(), window.node(u".5"_qs));
    QTRY_VERIFY(window.editor());
    QCOMPARE(window.editor()->text(), u"leer"_qs);
    QTest::keyClicks(window.editor(), u"Neu"_qs);
    QTest::keyClick(window.editor(), Qt::Key_Return);
    QTRY_VERIFY(!window.editor());

    // The Return that ends the renaming adds nothing more.
    QCOMPARE(shownTree(window.tree()),
             (QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.5] Neu"_qs, u"  [.3] A2"_qs, u"[.4] B"_qs}));
    // The entry and its name are two steps: the first undo gives "leer" back.
    window.press(QKeySequence(u"Ctrl+Z"_qs));
    QCOMPARE(window.node(u".5"_qs)->text(), u"leer"_qs);
    window.press(QKeySequence(u"Ctrl+Z"_qs));
    QCOMPARE(window.node(u".5"_qs), nullptr);
}

void TestArrangingKeys::escapeKeepsLeer()
{
    Window window({u"A"_qs});
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    window.press(QKeySequence(Qt::Key_Return));
    QTRY_VERIFY(window.editor());
    QTest::keyClicks(window.editor(), u"Weg"_qs);
    QTest::keyClick(window.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!window.editor());
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] A"_qs, u"[.2] leer"_qs}));
    QCOMPARE(window.form.state().selectedNode(), window.node(u".2"_qs));
}

// In the open popup Return runs the item chosen with the arrows, not "neuer Eintrag danach".
void TestArrangingKeys::returnInTheOpenPopupRunsTheChosenItem()
{
    Window window({u"A"_qs, u"B"_qs});
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    QTest::keyClick(window.view(), Qt::Key_Menu);
    QMenu *popup = window.form.popupMenu();
    QTRY_VERIFY(popup->isVisible());
    popup->setActiveAction(window.form.popupItem(Delete));
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.2] B"_qs}));
}

void TestArrangingKeys::insertOpensTheNodeAndShowsTheNewChild()
{
    QStringList lines{u"A"_qs};
    for (int i = 1; i <= 40; ++i)
        lines.append(u"  A%1"_qs.arg(i));
    lines.append(u"B"_qs);
    Window window(lines);
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    MenuNode *a = window.node(u".1"_qs);
    QVERIFY(!a->isExpanded());

    window.press(QKeySequence(Qt::Key_Insert));

    QVERIFY(a->isExpanded());
    QVERIFY(window.view()->isExpanded(window.tree().indexOf(a)));
    MenuNode *added = a->childAt(a->childCount() - 1);
    QCOMPARE(added->text(), u"leer"_qs);
    QVERIFY(window.inSight(added));
    QCOMPARE(window.form.state().selectedNode(), a);
}

void TestArrangingKeys::clipboardHoldsTextAndEntries()
{
    Window window({u"A"_qs, u"B |Licht"_qs, u"  B1 |An"_qs, u"C"_qs});
    STEP(window.show());
    STEP(window.select(u".2"_qs));
    const int steps = window.form.history().index();
    window.press(QKeySequence(u"Ctrl+C"_qs));

    const QMimeData *data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), u"1-B|Licht\n1.1-B1|An\n"_qs);
    QVERIFY(data->hasFormat(QString::fromLatin1(MenuClip::privateMimeType)));
    // A copy changes no content: no step.
    QCOMPARE(window.form.history().index(), steps);

    // The private form wins over the text: the entries come whole, though the text says other.
    auto *both = new QMimeData;
    both->setText(u"1-Anders|\n"_qs);
    both->setData(QString::fromLatin1(MenuClip::privateMimeType),
                  data->data(QString::fromLatin1(MenuClip::privateMimeType)));
    QApplication::clipboard()->setMimeData(both);
    STEP(window.select(u".4"_qs));
    window.press(QKeySequence(u"Ctrl+V"_qs));
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] A"_qs, u"[.2] B |Licht"_qs, u"  [.3] B1 |An"_qs,
                                                    u"[.4] C"_qs, u"[.5] B |Licht"_qs, u"  [.6] B1 |An"_qs}));
}

// A list copied from a data sheet: one entry a line, the levels from the indent.
void TestArrangingKeys::textFromAnotherProgramIsPasted()
{
    Window window({u"A"_qs});
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    QApplication::clipboard()->setText(u"Spannung\n    Messen\n\n    Grenzen\nStrom\n"_qs);
    window.press(QKeySequence(u"Ctrl+Shift+V"_qs));
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] A"_qs, u"  [.2] Spannung |"_qs, u"    [.3] Messen |"_qs,
                                                    u"    [.4] Grenzen |"_qs, u"  [.5] Strom |"_qs}));
    QCOMPARE(window.form.state().selectedNode(), window.node(u".2"_qs));
    QVERIFY(window.form.failures.isEmpty());
}

void TestArrangingKeys::aPasteThatCannotBeStoredIsRefused()
{
    Window window({u"A"_qs});
    STEP(window.show());
    STEP(window.select(u".1"_qs));
    QApplication::clipboard()->setText(u"Eins\nZwei → Drei\n"_qs);
    const int steps = window.form.history().index();
    window.press(QKeySequence(u"Ctrl+V"_qs));
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] A"_qs}));
    QCOMPARE(window.form.history().index(), steps);
    QCOMPARE(window.form.failures.size(), 1);
    QVERIFY2(window.form.failures.at(0).contains(u"Zeile 2"_qs), qPrintable(window.form.failures.at(0)));
}

void TestArrangingKeys::undoAndRedoAreGreyedOutWithNothingToDo()
{
    Window window({u"A"_qs, u"B"_qs});
    STEP(window.show());
    QAction *undo = window.form.popupItem(Undo);
    QAction *redo = window.form.popupItem(Redo);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    STEP(window.select(u".2"_qs));
    window.press(QKeySequence(u"Alt+Up"_qs));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // The items run the history as their keys do.
    window.form.popupMenu()->popup(window.form.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(window.form.popupMenu()->isVisible());
    QTest::mouseClick(window.form.popupMenu(), Qt::LeftButton, {},
                      window.form.popupMenu()->actionGeometry(undo).center());
    QTRY_VERIFY(!window.form.popupMenu()->isVisible());
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] A"_qs, u"[.2] B"_qs}));
    QVERIFY(redo->isEnabled());
    window.press(QKeySequence(u"Ctrl+Y"_qs));
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.2] B"_qs, u"[.1] A"_qs}));
    QVERIFY(!redo->isEnabled());
}

QTEST_MAIN(TestArrangingKeys)
#include "tst_arrangingkeys.moc"
