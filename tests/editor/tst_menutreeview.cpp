/*
 * Tests a tree view of menu nodes: the rows it shows, how clicks, keys, typing and the wheel act
 * on them, and what it tells accessibility clients. Viewed ties the state's tree and selection to
 * an edit history and a view; tests change them by steps or input events and read the result back
 * as text, by hit testing or through the accessible interface. Listening routes the view's
 * announcements into one shared list, so only one view can be listened to at a time. The program
 * also serves as its own child process when an environment variable names a scroll mode.
 */
#include "findings.h"
#include "menucommands.h"
#include "menutreeaccessible.h"
#include "menutreeview.h"
#include "editorstate.h"
#include "popupcommand.h"
#include "scratchstate.h"
#include "testfiles.h"
#include "treetext.h"
#include "edithistory.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace MenuCommands;

namespace {

// How far the rect lies from the edge the rows start at: the left one, or the right one in
// a right-to-left layout.
int fromLeadingEdge(const QAbstractItemView &view, const QRect &rect)
{
    // QRect::right() is the last pixel inside the rect, so the viewport's right edge is width - 1
    // as well: in a viewport 300 wide, a row ending at pixel 299 has the distance 0.
    return view.isRightToLeft() ? view.viewport()->width() - 1 - rect.right() : rect.left();
}

// The view on an editor of its own, without the window: the tree, its selection, its
// history of edits, and the menu file in a directory of its own.
class Viewed : public ScratchState
{
public:
    explicit Viewed(const QStringList &lines, QSize size = {300, 600})
    {
        state.tree().clear();
        // build() returns the last key it gave out. The state has to know it, so that nodes
        // inserted later get keys of their own.
        state.setLastKey(TreeText::build(state.tree(), lines));
        view.setModel(&state.tree());
        // Has to follow setModel(), which gives a view a new selection model. The other way round,
        // view and state would each have a selection of their own.
        view.setSelectionModel(state.selectionModel());
        view.resize(size);
    }

    // Positions of rows are read only after this succeeded; false means that the window did not
    // appear in time.
    bool show()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    MenuNode *node(const QString &key) { return state.tree().find(key); }
    QModelIndex index(const QString &key) { return state.tree().indexOf(node(key)); }
    // The empty string stands for "no node", so a comparison with a key fails with a readable
    // message instead of reading through a null pointer.
    QString keyAt(const QModelIndex &index) const
    {
        const MenuNode *node = state.tree().nodeAt(index);
        return node ? node->key() : QString();
    }
    // The current index belongs to the view, the selected node to the state. Tests read both to
    // show that the two move together.
    QString currentKey() const { return keyAt(view.currentIndex()); }
    QString selectedKey() const
    {
        const MenuNode *selected = state.selectedNode();
        return selected ? selected->key() : QString();
    }

    // What the view shows, one line a row as hit testing finds it from the top: two spaces
    // a level of indentation (from where the row's text starts), "[+] " before a collapsed
    // and "[-] " before an expanded node with children.
    QStringList picture()
    {
        QStringList lines;
        const int height = view.rowHeight();
        // Starts half a row down and goes on by whole rows, so each probe hits the middle of a
        // row; that holds because the view scrolls vertically by whole rows.
        for (int y = height / 2; y < view.viewport()->height(); y += height) {
            // In a left-to-right layout this point usually lies far behind the text, which also
            // shows that a row answers over the whole width of the viewport.
            const QModelIndex index = view.indexAt(QPoint(view.viewport()->width() - 2, y));
            if (!index.isValid())
                break;
            const MenuNode *node = state.tree().nodeAt(index);
            const QRect rect = view.visualRect(index);
            // The rect of a top-level row starts one indentation in, which leaves room for its
            // indicator, so 1 is taken off: with an indentation of 20, a child starts at 40, and
            // 40 / 20 - 1 gives level 1. Sideways scrolling moves the rect towards the edge, so
            // the scroll bar's value is added back.
            const int level = (fromLeadingEdge(view, rect) + view.horizontalScrollBar()->value()) / view.indentation()
                              - 1;
            QString mark;
            if (node->childCount() > 0)
                mark = view.isExpanded(index) ? u"[-] "_qs : u"[+] "_qs;
            lines.append(QString(2 * level, u' ') + mark + node->text());
        }
        return lines;
    }

    // A step as a user takes it: "expand .2", "collapse .2", a popup command on a node
    // ("einfügen .3", "löschen .3", "einrücken .4", "ausrücken .3", "alles öffnen .1"),
    // "laden" of the menu file, "undo", "redo".
    void step(const QString &step)
    {
        // The last word is the key and all before it the verb, so "alles öffnen .1" splits into
        // "alles öffnen" and ".1". Steps of one word leave the verb empty and return before verb
        // or key is used.
        const QString verb = step.section(u' ', 0, -2);
        const QString key = step.section(u' ', -1);
        if (step == u"undo"_qs)
            return history.undo();
        if (step == u"redo"_qs)
            return history.redo();
        // Replaces the tree by the menu file in the test's directory, so a test with this step has
        // to write that file first.
        if (step == u"laden"_qs) {
            QVERIFY(history.run(Load));
            return;
        }
        // A failing check in here ends this method but not the test. A caller with more steps to
        // come has to ask QTest::currentTestFailed() after each one.
        MenuNode *target = node(key);
        QVERIFY2(target, qPrintable(step));
        if (verb == u"expand"_qs)
            return view.expand(state.tree().indexOf(target));
        if (verb == u"collapse"_qs)
            return view.collapse(state.tree().indexOf(target));
        // popupCommand() answers 0 for a verb that is no command, which catches a misspelt step
        // before it changes anything.
        const int command = popupCommand(verb);
        QVERIFY2(command != 0, qPrintable(step));
        // As in the window, where a command scrolls nothing into view.
        view.setAutoScroll(false);
        // The command takes no node of its own but works on the selected one, so the target is
        // selected first.
        state.setSelectedNode(target);
        // The outcome is kept until auto-scroll is on again: checked at once, a failure would
        // return and leave it off.
        const bool ran = bool(history.run(command));
        view.setAutoScroll(true);
        QVERIFY(ran);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&view, key, modifiers); }

    // History and view both work on the state of the base class, which is constructed before these
    // members and destroyed after them.
    EditHistory history{state};
    MenuTreeView view;
};

// Two spaces make a level. The keys count the lines from 1: .1 Start, .2 A, .3 A1, .4 B, .5 Ende;
// the steps below name the nodes by them.
const QStringList smallMenu{u"Start"_qs, u"  A"_qs, u"    A1"_qs, u"  B"_qs, u"Ende"_qs};

// A top-level entry of many, with a subtree, for scrolling and searching.
QStringList longMenu(int entries)
{
    // Entry i has the key 2 * i - 1 and its child the key 2 * i, so Eintrag50 is .99 and Unter 50
    // is .100. While all are collapsed, entry i stands in row i - 1.
    QStringList lines;
    for (int i = 1; i <= entries; ++i) {
        lines.append(u"Eintrag%1"_qs.arg(i));
        lines.append(u"  Unter %1"_qs.arg(i));
    }
    return lines;
}

// The view's accessible tree read back row by row: the row's name, then "[+]" for a
// collapsed and "[-]" for an expanded node with children, "selected" and "focused".
QStringList accessiblePicture(QAccessibleInterface *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->childCount(); ++i) {
        // A missing row becomes a line of its own, so the comparison shows which one it was and
        // nothing is read through a null pointer.
        QAccessibleInterface *row = tree->child(i);
        if (!row)
            return lines << u"no row %1"_qs.arg(i);
        const QAccessible::State state = row->state();
        QString line = row->text(QAccessible::Name);
        // An expandable row must be either expanded or collapsed, and other rows neither. Any
        // other mixture gives "[?]", which no expected list contains and which therefore fails the
        // test.
        if (state.expandable && state.expanded != state.collapsed)
            line += state.expanded ? u" [-]"_qs : u" [+]"_qs;
        else if (state.expandable || state.expanded || state.collapsed)
            line += u" [?]"_qs;
        if (state.selected)
            line += u" selected"_qs;
        if (state.focused)
            line += u" focused"_qs;
        lines.append(line);
    }
    return lines;
}

// What the view tells accessibility clients while a test runs: the event and its row.
struct Announcement
{
    QAccessible::Event type;
    // Counted among the rows shown, from 0; -1 goes with a reset of the model, which concerns no
    // single row.
    int row;
    bool operator==(const Announcement &other) const = default;
};

// QCOMPARE finds this by argument-dependent lookup and prints differing announcements with it. Qt
// Test frees the text with delete[], so it has to come from qstrdup.
char *toString(const Announcement &announcement)
{
    return qstrdup(QByteArray("event 0x") + QByteArray::number(int(announcement.type), 16) + " row "
                   + QByteArray::number(announcement.row));
}

// Shared by the tests because the handler is a plain function, which can carry no context. Each
// test has to begin with an empty list, since entries are only appended.
QList<Announcement> announcements;
QObject *announcingView = nullptr;

void recordAnnouncement(QAccessibleEvent *event)
{
    // Events of other objects are dropped, because the tests compare whole lists and a stray entry
    // would fail them.
    if (event->object() != announcingView)
        return;
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::StateChanged:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        announcements.append({event->type(), event->child()});
        break;
    case QAccessible::TableModelChanged:
        // An event of this type is a QAccessibleTableModelChangeEvent, so the cast holds. Only a
        // reset is recorded; other changes of the table do not reach the lists.
        if (static_cast<QAccessibleTableModelChangeEvent *>(event)->modelChangeType()
            == QAccessibleTableModelChangeEvent::ModelReset)
            announcements.append({event->type(), -1});
        break;
    default:
        break;
    }
}

// The view's announcements recorded, as a screen reader hears them. The offscreen platform
// has no accessibility of its own, so QAccessible's update handler would hear nothing.
class Listening
{
public:
    // List and view are set before the listener, so the first event already meets an empty list
    // and the right view.
    explicit Listening(QObject *view)
    {
        announcements.clear();
        announcingView = view;
        setMenuTreeListener(recordAnnouncement);
    }
    // The listener goes first, so no event arrives between the two lines. Tests declare this
    // object after their Viewed, which ends the listening before the view is destroyed.
    ~Listening()
    {
        setMenuTreeListener(nullptr);
        announcingView = nullptr;
    }
};

} // namespace

class TestMenuTreeView : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheTree_data();
    void rowsFollowTheTree();
    void hitTestingFindsTheRowItDraws_data();
    void hitTestingFindsTheRowItDraws();
    void pressOnTheIndicatorTogglesWithoutSelecting_data();
    void pressOnTheIndicatorTogglesWithoutSelecting();
    void doubleClickTogglesTheNode();
    void keysMoveTheCurrentNode_data();
    void keysMoveTheCurrentNode();
    void typingJumpsToAShownNode_data();
    void typingJumpsToAShownNode();
    void keyMovesScrollToTheCurrentNode();
    void scrollToPlacesTheRow_data();
    void scrollToPlacesTheRow();
    void wheelScrolls();
    void anotherScrollModeIsCaught_data();
    void anotherScrollModeIsCaught();
    void deepNodesCanBeScrolledTo_data();
    void deepNodesCanBeScrolledTo();
    void accessibleRowsFollowTheTree_data();
    void accessibleRowsFollowTheTree();
    void accessibleRowsAreFoundWhereTheyAreDrawn();
    void accessibleRowsOfAnOldLayoutAreDropped();
    void userActionsAreAnnounced_data();
    void userActionsAreAnnounced();
    void renamingIsAnnounced();
    void findingsOfTheCurrentRowAreAnnounced();
    void nothingIsAnnouncedWhileAccessibilityIsOff();
};

void TestMenuTreeView::rowsFollowTheTree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");

    // The whole of smallMenu opened. Rows ending with an undo expect it again, so an undo has to
    // restore which nodes were open as well as the nodes.
    const QStringList expanded{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("collapsed at first") << QStringList{} << QStringList{u"[+] Start"_qs, u"Ende"_qs};
    QTest::newRow("expand one level") << QStringList{u"expand .1"_qs}
                                      << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("alles öffnen") << QStringList{u"alles öffnen .1"_qs} << expanded;
    QTest::newRow("collapse an inner node") << QStringList{u"alles öffnen .1"_qs, u"collapse .2"_qs}
                                            << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("a collapsed parent keeps the state below it")
        << QStringList{u"alles öffnen .1"_qs, u"collapse .1"_qs, u"expand .1"_qs} << expanded;
    // The command reaches down from .2 and not up: A closes, while Start above it stays open.
    QTest::newRow("alles schliessen from a middle node")
        << QStringList{u"alles öffnen .1"_qs, u"alles schliessen .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("einfügen into an expanded node")
        << QStringList{u"alles öffnen .1"_qs, u"einfügen .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"    leer"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("einfügen into a collapsed node")
        << QStringList{u"expand .1"_qs, u"einfügen .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    // Opening all marks nodes without children too. B therefore shows its first child at once,
    // while A in the row above, never opened, keeps its new child hidden.
    QTest::newRow("einfügen into a node alles öffnen marked")
        << QStringList{u"alles öffnen .1"_qs, u"einfügen .4"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"  [-] B"_qs, u"    leer"_qs, u"Ende"_qs};
    QTest::newRow("einfügen below a collapsed ancestor")
        << QStringList{u"alles öffnen .1"_qs, u"collapse .1"_qs, u"einfügen .3"_qs}
        << QStringList{u"[+] Start"_qs, u"Ende"_qs};
    QTest::newRow("einfügen, undo") << QStringList{u"alles öffnen .1"_qs, u"einfügen .2"_qs, u"undo"_qs} << expanded;
    QTest::newRow("löschen of an expanded subtree")
        << QStringList{u"alles öffnen .1"_qs, u"löschen .2"_qs} << QStringList{u"[-] Start"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("löschen, undo") << QStringList{u"alles öffnen .1"_qs, u"löschen .2"_qs, u"undo"_qs} << expanded;
    QTest::newRow("löschen, undo, redo") << QStringList{u"alles öffnen .1"_qs, u"löschen .2"_qs, u"undo"_qs, u"redo"_qs}
                                         << QStringList{u"[-] Start"_qs, u"  B"_qs, u"Ende"_qs};
    // Marks are drawn only for nodes with children, so A loses its [-] along with its only child.
    QTest::newRow("löschen of the last child") << QStringList{u"alles öffnen .1"_qs, u"löschen .3"_qs}
                                               << QStringList{u"[-] Start"_qs, u"  A"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("einrücken into an expanded node")
        << QStringList{u"alles öffnen .1"_qs, u"einrücken .4"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"    B"_qs, u"Ende"_qs};
    QTest::newRow("einrücken into a collapsed node")
        << QStringList{u"expand .1"_qs, u"einrücken .4"_qs} << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"Ende"_qs};
    QTest::newRow("einrücken, undo") << QStringList{u"alles öffnen .1"_qs, u"einrücken .4"_qs, u"undo"_qs} << expanded;
    // Ende goes below the entry before it and becomes the last child of Start.
    QTest::newRow("einrücken at the top level")
        << QStringList{u"alles öffnen .1"_qs, u"einrücken .5"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"  B"_qs, u"  Ende"_qs};
    // A1 goes to the end of the children of Start, behind B, and not directly behind its former
    // parent A.
    QTest::newRow("ausrücken to the grandparent")
        << QStringList{u"alles öffnen .1"_qs, u"ausrücken .3"_qs}
        << QStringList{u"[-] Start"_qs, u"  A"_qs, u"  B"_qs, u"  A1"_qs, u"Ende"_qs};
    QTest::newRow("ausrücken, undo") << QStringList{u"alles öffnen .1"_qs, u"ausrücken .3"_qs, u"undo"_qs} << expanded;
    QTest::newRow("ausrücken to the top level takes the subtree along")
        << QStringList{u"alles öffnen .1"_qs, u"ausrücken .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  B"_qs, u"Ende"_qs, u"[-] A"_qs, u"  A1"_qs};
    QTest::newRow("ausrücken to the top level, undo")
        << QStringList{u"alles öffnen .1"_qs, u"ausrücken .2"_qs, u"undo"_qs} << expanded;
    QTest::newRow("ausrücken to the top level, undo, redo")
        << QStringList{u"alles öffnen .1"_qs, u"ausrücken .2"_qs, u"undo"_qs, u"redo"_qs}
        << QStringList{u"[-] Start"_qs, u"  B"_qs, u"Ende"_qs, u"[-] A"_qs, u"  A1"_qs};
    // The loaded nodes are new ones, so what was open in the old tree must not carry over to
    // entries in the same places.
    QTest::newRow("laden over an expanded tree shows the loaded one collapsed")
        << QStringList{u"alles öffnen .1"_qs, u"laden"_qs} << QStringList{u"[+] Geladen"_qs, u"Zweiter"_qs};
    QTest::newRow("laden, undo") << QStringList{u"alles öffnen .1"_qs, u"laden"_qs, u"undo"_qs} << expanded;
    // Geladen is opened after the loading, and the redo has to bring the loaded tree back with
    // that node still open.
    QTest::newRow("laden, alles öffnen, undo, redo")
        << QStringList{u"laden"_qs, u"alles öffnen .1"_qs, u"undo"_qs, u"redo"_qs}
        << QStringList{u"[-] Geladen"_qs, u"  Darunter"_qs, u"Zweiter"_qs};
}

// Each picture is read back through hit testing, after every change arrived as it does in
// the window: the rows are rebuilt when they are next asked for.
void TestMenuTreeView::rowsFollowTheTree()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    Viewed viewed(smallMenu);
    // Checks the model's signals and indexes at each change and reports through Qt Test, so a
    // wrongly announced change fails the row even where the picture comes out right.
    QAbstractItemModelTester tester(&viewed.state.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TestFiles::writeBytes(viewed.directory.filePath(u"Menü.txt"_qs), "1-Geladen|\r\n1.1-Darunter|\r\n2-Zweiter|\r\n");
    QVERIFY(viewed.show());
    for (const QString &step : steps) {
        viewed.step(step);
        if (QTest::currentTestFailed())
            return;
        // Half of the steps are seen painted before the next one comes.
        if (step.size() % 2)
            viewed.view.viewport()->repaint();
    }
    // Taken while updates may still be pending, so hit testing has to bring the rows up to date by
    // itself. The second picture, after events and a repaint, must not differ.
    QCOMPARE(viewed.picture(), shown);
    QCoreApplication::processEvents();
    viewed.view.viewport()->repaint();
    QCOMPARE(viewed.picture(), shown);
}

void TestMenuTreeView::hitTestingFindsTheRowItDraws_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestMenuTreeView::hitTestingFindsTheRowItDraws()
{
    QFETCH(Qt::LayoutDirection, direction);
    Viewed viewed(longMenu(40), {300, 200});
    viewed.view.setLayoutDirection(direction);
    QVERIFY(viewed.show());
    viewed.view.expand(viewed.index(u".3"_qs));
    // With .3 open the rows begin Eintrag1, Eintrag2, Unter 2, Eintrag3. Scrolled by two, the view
    // has Unter 2 at the top, whose key is .4.
    viewed.view.verticalScrollBar()->setValue(2);
    QCOMPARE(viewed.keyAt(viewed.view.indexAt(QPoint(1, 1))), u".4"_qs);

    int rowsOnScreen = 0;
    // Scrolling by whole rows puts the first row exactly at 0, so y is the top edge of a row each
    // time round.
    for (int y = 0; y < viewed.view.viewport()->height(); y += viewed.view.rowHeight()) {
        const QModelIndex index = viewed.view.indexAt(QPoint(10, y));
        QVERIFY(index.isValid());
        const QRect rect = viewed.view.visualRect(index);
        QCOMPARE(rect.top(), y);
        QCOMPARE(rect.height(), viewed.view.rowHeight());
        // One indentation more than the level, for the indicator: entries start one indentation
        // in, and .4 on level 1 starts two in.
        QCOMPARE(fromLeadingEdge(viewed.view, rect),
                 (viewed.state.tree().nodeAt(index)->level() + 1) * viewed.view.indentation());
        // The way back from rect to index, tried in the middle and then in the last pixel of the
        // row's line, beyond its text.
        QCOMPARE(viewed.view.indexAt(rect.center()), index);
        QCOMPARE(viewed.view.indexAt(QPoint(viewed.view.viewport()->width() - 1, rect.bottom())), index);
        ++rowsOnScreen;
    }
    // Keeps the loop from passing for nothing, as it would if hardly a row fitted on the screen.
    QVERIFY(rowsOnScreen > 3);
    // A row scrolled away lies above the viewport; rows inside a collapsed subtree are nowhere.
    QCOMPARE(viewed.view.visualRect(viewed.index(u".1"_qs)).bottom(), -viewed.view.rowHeight() - 1);
    // Of these children .2 and .6 lie in collapsed entries, while .4 belongs to the open .3.
    QVERIFY(!viewed.view.visualRect(viewed.index(u".2"_qs)).isValid());
    QVERIFY(viewed.view.visualRect(viewed.index(u".4"_qs)).isValid());
    QVERIFY(!viewed.view.visualRect(viewed.index(u".6"_qs)).isValid());
    // Below the last row there is no node.
    viewed.view.verticalScrollBar()->setValue(viewed.view.verticalScrollBar()->maximum());
    // There are 41 rows, the 40 entries and the open child Unter 2. The last is Eintrag40 with the
    // key 2 * 40 - 1.
    QCOMPARE(viewed.keyAt(viewed.view.indexOfRow(viewed.view.shownRowCount() - 1)), u".79"_qs);
    const QRect lastRow = viewed.view.visualRect(viewed.index(u".79"_qs));
    QVERIFY(lastRow.isValid());
    QVERIFY(!viewed.view.indexAt(QPoint(10, lastRow.bottom() + 1)).isValid());
}

void TestMenuTreeView::pressOnTheIndicatorTogglesWithoutSelecting_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("onTheIndicator");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("shown");

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The same cases run in both directions, and the suffix keeps the names of the table rows
        // apart.
        const char *const suffix = direction == Qt::LeftToRight ? "" : ", right to left";
        QTest::addRow("the indicator of a collapsed node%s", suffix)
            << direction << u".2"_qs << true << u".4"_qs
            << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"  B"_qs, u"Ende"_qs};
        QTest::addRow("the indicator of an expanded node%s", suffix)
            << direction << u".1"_qs << true << u".4"_qs << QStringList{u"[+] Start"_qs, u"Ende"_qs};
        QTest::addRow("the text of a node%s", suffix)
            << direction << u".2"_qs << false << u".2"_qs
            << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
        // Without children there is no indicator to press, so this place counts as part of the
        // row: the node is selected and nothing opens.
        QTest::addRow("where the indicator of a node without children would be%s", suffix)
            << direction << u".5"_qs << true << u".5"_qs
            << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    }
}

void TestMenuTreeView::pressOnTheIndicatorTogglesWithoutSelecting()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(QString, pressed);
    QFETCH(bool, onTheIndicator);
    QFETCH(QString, selected);
    QFETCH(QStringList, shown);
    Viewed viewed(smallMenu);
    viewed.view.setLayoutDirection(direction);
    QVERIFY(viewed.show());
    viewed.view.expand(viewed.index(u".1"_qs));
    // B is selected beforehand, so a press on an indicator that also selected its row would move
    // the selection away from .4.
    viewed.state.setSelectedNode(viewed.node(u".4"_qs));
    QSignalSpy clicks(&viewed.view, &QAbstractItemView::clicked);

    const QRect text = viewed.view.visualRect(viewed.index(pressed));
    // The indicator lies before the text: to its left, or to its right in a right-to-left layout.
    const int beforeText = direction == Qt::LeftToRight ? text.left() - viewed.view.indentation() / 2
                                                        : text.right() + viewed.view.indentation() / 2;
    // Half an indentation away from the text is the middle of the column that holds the indicator.
    const QPoint point = onTheIndicator ? QPoint(beforeText, text.center().y()) : text.center();
    QTest::mouseClick(viewed.view.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(viewed.selectedKey(), selected);
    // No case presses the node selected beforehand, so the two being equal means that the press
    // selected its row. Only such a press counts as a click; one that toggles must send no signal.
    QCOMPARE(clicks.count(), selected == pressed ? 1 : 0);
    QCOMPARE(viewed.picture(), shown);
}

void TestMenuTreeView::doubleClickTogglesTheNode()
{
    Viewed viewed(smallMenu);
    QVERIFY(viewed.show());
    // Start is in the first row and stays there whatever opens below it, so the same point serves
    // for both double clicks.
    const QPoint start = viewed.view.visualRect(viewed.index(u".1"_qs)).center();
    QTest::mouseDClick(viewed.view.viewport(), Qt::LeftButton, {}, start);
    QCOMPARE(viewed.picture(), (QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs}));
    QCOMPARE(viewed.selectedKey(), u".1"_qs);
    QTest::mouseDClick(viewed.view.viewport(), Qt::LeftButton, {}, start);
    QCOMPARE(viewed.picture(), (QStringList{u"[+] Start"_qs, u"Ende"_qs}));
    // A node without children stays as it is.
    const QPoint ende = viewed.view.visualRect(viewed.index(u".5"_qs)).center();
    QTest::mouseDClick(viewed.view.viewport(), Qt::LeftButton, {}, ende);
    QCOMPARE(viewed.picture(), (QStringList{u"[+] Start"_qs, u"Ende"_qs}));
    QCOMPARE(viewed.selectedKey(), u".5"_qs);
}

void TestMenuTreeView::keysMoveTheCurrentNode_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("collapsedAfterwards");

    // .1 Start with .2 A (.3 A1 below it) and .4 B, .5 Ende; Start expanded, A collapsed.
    const QStringList asAtFirst{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"Ende"_qs};
    const QStringList aExpanded{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"  B"_qs, u"Ende"_qs};
    const auto key = [](Qt::Key key) { return QKeyCombination(key); };
    QTest::newRow("Down") << u".2"_qs << key(Qt::Key_Down) << u".4"_qs << asAtFirst << QString();
    QTest::newRow("Down on the last row") << u".5"_qs << key(Qt::Key_Down) << u".5"_qs << asAtFirst << QString();
    QTest::newRow("Up") << u".4"_qs << key(Qt::Key_Up) << u".2"_qs << asAtFirst << QString();
    QTest::newRow("Up on the first row") << u".1"_qs << key(Qt::Key_Up) << u".1"_qs << asAtFirst << QString();
    QTest::newRow("Home") << u".4"_qs << key(Qt::Key_Home) << u".1"_qs << asAtFirst << QString();
    QTest::newRow("End") << u".2"_qs << key(Qt::Key_End) << u".5"_qs << asAtFirst << QString();
    // All four rows fit on one page here, so a page down ends at the last row and a page up at the
    // first.
    QTest::newRow("PageDown") << u".1"_qs << key(Qt::Key_PageDown) << u".5"_qs << asAtFirst << QString();
    QTest::newRow("PageUp") << u".5"_qs << key(Qt::Key_PageUp) << u".1"_qs << asAtFirst << QString();
    QTest::newRow("Left on an expanded node collapses it")
        << u".1"_qs << key(Qt::Key_Left) << u".1"_qs << QStringList{u"[+] Start"_qs, u"Ende"_qs} << QString();
    // A is closed already, so the key has nothing to collapse and goes up to Start instead.
    QTest::newRow("Left on a collapsed node goes to the parent")
        << u".2"_qs << key(Qt::Key_Left) << u".1"_qs << asAtFirst << QString();
    QTest::newRow("Left on a top-level node stays")
        << u".5"_qs << key(Qt::Key_Left) << u".5"_qs << asAtFirst << QString();
    QTest::newRow("Right on a collapsed node expands it")
        << u".2"_qs << key(Qt::Key_Right) << u".2"_qs << aExpanded << QString();
    QTest::newRow("Right on an expanded node goes to the first child")
        << u".1"_qs << key(Qt::Key_Right) << u".2"_qs << asAtFirst << QString();
    QTest::newRow("Right on a node without children stays")
        << u".4"_qs << key(Qt::Key_Right) << u".4"_qs << asAtFirst << QString();
    QTest::newRow("+") << u".2"_qs << key(Qt::Key_Plus) << u".2"_qs << aExpanded << QString();
    QTest::newRow("-") << u".1"_qs << key(Qt::Key_Minus) << u".1"_qs << QStringList{u"[+] Start"_qs, u"Ende"_qs}
                       << QString();
    QTest::newRow("* expands the whole subtree")
        << u".1"_qs << QKeyCombination(Qt::ShiftModifier, Qt::Key_Asterisk) << u".1"_qs << aExpanded << QString();
    // A1 has no row once A is closed. The key goes on from the place where A hides it, to the row
    // after A, and not to A itself.
    QTest::newRow("Down from a node hidden in a collapsed subtree")
        << u".3"_qs << key(Qt::Key_Down) << u".4"_qs << asAtFirst << u".2"_qs;
}

void TestMenuTreeView::keysMoveTheCurrentNode()
{
    QFETCH(QString, from);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, to);
    QFETCH(QStringList, shown);
    QFETCH(QString, collapsedAfterwards);
    Viewed viewed(smallMenu);
    QVERIFY(viewed.show());
    viewed.view.expand(viewed.index(u".1"_qs));
    viewed.state.setSelectedNode(viewed.node(from));
    // Has to come after the selection, because scrolling to a node opens its parents and would
    // undo an earlier collapse.
    if (!collapsedAfterwards.isEmpty())
        viewed.view.collapse(viewed.index(collapsedAfterwards));
    viewed.view.setFocus();

    viewed.key(key.key(), key.keyboardModifiers());
    // Keys move the view's current index. The state's selected node has to follow through the
    // shared selection model, or a command would act on another node than the one shown as
    // current.
    QCOMPARE(viewed.currentKey(), to);
    QCOMPARE(viewed.selectedKey(), to);
    QCOMPARE(viewed.picture(), shown);
}

void TestMenuTreeView::typingJumpsToAShownNode_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("to");

    // .1 Anton, .2 Berta (with .3 Bertram below it, not shown), .4 Bernd, .5 Anna
    QTest::newRow("the next node starting with the letter") << u".1"_qs << u"b"_qs << u".2"_qs;
    QTest::newRow("the same letter again steps on") << u".1"_qs << u"bb"_qs << u".4"_qs;
    // One step for each letter: Berta, Bernd, and Berta again, since no other shown node begins
    // with b.
    QTest::newRow("the letter again and again comes round") << u".1"_qs << u"bbb"_qs << u".2"_qs;
    // Berta fits the first three letters as well; of the shown nodes only Bernd begins with all
    // four.
    QTest::newRow("letters in quick succession make a word") << u".1"_qs << u"bern"_qs << u".4"_qs;
    QTest::newRow("the search wraps around") << u".4"_qs << u"a"_qs << u".5"_qs;
    // A single letter searches from the row after the current one. Behind Anna nothing follows, so
    // the search goes round to Anton, and the capital makes no difference.
    QTest::newRow("capitals or not") << u".5"_qs << u"A"_qs << u".1"_qs;
    // Only Bertram begins like this, and it is hidden below Berta. The search does not open nodes,
    // so the current node stays where "bert" had brought it.
    QTest::newRow("a word no shown node starts with") << u".1"_qs << u"bertr"_qs << u".2"_qs;
}

void TestMenuTreeView::typingJumpsToAShownNode()
{
    QFETCH(QString, from);
    QFETCH(QString, typed);
    QFETCH(QString, to);
    Viewed viewed({u"Anton"_qs, u"Berta"_qs, u"  Bertram"_qs, u"Bernd"_qs, u"Anna"_qs});
    QVERIFY(viewed.show());
    viewed.state.setSelectedNode(viewed.node(from));
    viewed.view.setFocus();
    QTest::keyClicks(&viewed.view, typed);
    QCOMPARE(viewed.currentKey(), to);
    QCOMPARE(viewed.selectedKey(), to);
}

void TestMenuTreeView::keyMovesScrollToTheCurrentNode()
{
    Viewed viewed(longMenu(100), {300, 200});
    QVERIFY(viewed.show());
    viewed.state.setSelectedNode(viewed.node(u".1"_qs));
    viewed.view.setFocus();
    QCoreApplication::processEvents();
    const QRect screen = viewed.view.viewport()->rect();

    viewed.key(Qt::Key_End);
    // The last of the 100 entries, 2 * 100 - 1.
    QCOMPARE(viewed.currentKey(), u".199"_qs);
    QCOMPARE(viewed.view.verticalScrollBar()->value(), viewed.view.verticalScrollBar()->maximum());
    QVERIFY(screen.contains(viewed.view.visualRect(viewed.view.currentIndex())));

    viewed.key(Qt::Key_PageUp);
    QVERIFY(screen.contains(viewed.view.visualRect(viewed.view.currentIndex())));
    // The row reached has to lie fully at the top: a view that scrolled too far or too little
    // would leave it above the edge or further down.
    QCOMPARE(viewed.view.visualRect(viewed.view.currentIndex()).top(), 0);

    viewed.key(Qt::Key_Home);
    QCOMPARE(viewed.currentKey(), u".1"_qs);
    QCOMPARE(viewed.view.verticalScrollBar()->value(), 0);

    // All entries begin with the same seven letters, so the digits decide: "eintrag9" still fits
    // Eintrag9 and Eintrag90 to Eintrag99, and the 0 leaves the one with the key 2 * 90 - 1.
    QTest::keyClicks(&viewed.view, u"eintrag90"_qs);
    QCOMPARE(viewed.currentKey(), u".179"_qs);
    QVERIFY(screen.contains(viewed.view.visualRect(viewed.view.currentIndex())));
}

void TestMenuTreeView::scrollToPlacesTheRow_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("rowOnScreen");
    QTest::newRow("at the top") << int(QAbstractItemView::PositionAtTop) << 0;
    QTest::newRow("at the bottom") << int(QAbstractItemView::PositionAtBottom) << -1;
    QTest::newRow("in the middle") << int(QAbstractItemView::PositionAtCenter) << -2;
    // The target starts out below the screen, so the shortest way to make it visible leaves it in
    // the last whole row.
    QTest::newRow("just into view") << int(QAbstractItemView::EnsureVisible) << -1;
}

void TestMenuTreeView::scrollToPlacesTheRow()
{
    QFETCH(int, hint);
    QFETCH(int, rowOnScreen);
    Viewed viewed(longMenu(100), {300, 200});
    QVERIFY(viewed.show());
    // A row cut off at the bottom does not count. In a viewport 200 high with rows of 18, 11 rows
    // are whole: the last of them is row 10 and the middle one row 5.
    const int wholeRows = viewed.view.viewport()->height() / viewed.view.rowHeight();
    const int expected = rowOnScreen == -1 ? wholeRows - 1 : rowOnScreen == -2 ? wholeRows / 2 : rowOnScreen;
    // Unter 50 is hidden until the scroll opens its parent, as a tree view does.
    const QModelIndex target = viewed.index(u".100"_qs);
    viewed.view.scrollTo(target, QAbstractItemView::ScrollHint(hint));
    // Scrolling to the child has to open Eintrag50, for a node in a closed subtree has no place to
    // scroll to.
    QVERIFY(viewed.view.isExpanded(viewed.index(u".99"_qs)));
    QCOMPARE(viewed.view.visualRect(target).top(), expected * viewed.view.rowHeight());
    // A row on screen stays where it is.
    viewed.view.scrollTo(target, QAbstractItemView::EnsureVisible);
    QCOMPARE(viewed.view.visualRect(target).top(), expected * viewed.view.rowHeight());
}

void TestMenuTreeView::wheelScrolls()
{
    Viewed viewed(longMenu(100), {300, 200});
    QVERIFY(viewed.show());
    const QPoint point = viewed.view.viewport()->rect().center();
    // One notch of a usual wheel is an angle of 120, and the negative sign turns it towards the
    // user, which scrolls down.
    QWheelEvent notch(point, viewed.view.viewport()->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewed.view.viewport(), &notch);
    QCOMPARE(viewed.view.verticalScrollBar()->value(), QApplication::wheelScrollLines());
    // The entries are closed, so with n rows scrolled away entry n + 1 is at the top, whose key is
    // 2 * n + 1: three lines a notch bring .7 there.
    QCOMPARE(viewed.keyAt(viewed.view.indexAt(QPoint(5, 1))), u".%1"_qs.arg(2 * QApplication::wheelScrollLines() + 1));
}

// The rows and offsets count on scrolling by rows vertically and by pixels sideways; a view
// set to scroll otherwise stops the program where it is set. Run in a process of its own,
// which the assertion ends.
void TestMenuTreeView::anotherScrollModeIsCaught_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("vertically by pixels") << u"vertical"_qs;
    QTest::newRow("sideways by items") << u"horizontal"_qs;
}

void TestMenuTreeView::anotherScrollModeIsCaught()
{
#ifdef QT_NO_DEBUG
    QSKIP("assertions are compiled out");
#endif
    QFETCH(QString, mode);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is this same program. main() finds the variable and sets the scroll mode instead
    // of running the tests.
    environment.insert(u"MENUTREEVIEW_SCROLL_MODE"_qs, mode);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardError() + child.readAllStandardOutput();
    // An assertion usually aborts, which QProcess reports as a crash; an exit code other than 0 is
    // accepted as well. The text looked for next tells the assertion from other ways to end, such
    // as the 2 of a view that could not be shown.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, output.constData());
    QVERIFY2(output.contains("the view scrolls by rows vertically and by pixels sideways"), output.constData());
}

void TestMenuTreeView::deepNodesCanBeScrolledTo_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestMenuTreeView::deepNodesCanBeScrolledTo()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Sixty nodes, each inside the one before, with the keys .1 to .60. With an indentation of 20,
    // the text of the last starts at 60 * 20 = 1200 pixels, far outside a view 300 wide.
    QStringList chain;
    for (int level = 0; level < 60; ++level)
        chain.append(QString(2 * level, u' ') + u"Stufe %1"_qs.arg(level));
    Viewed viewed(chain, {300, 200});
    viewed.view.setLayoutDirection(direction);
    QVERIFY(viewed.show());
    viewed.state.setSelectedNode(viewed.node(u".1"_qs));
    // Opens the whole chain at once, so the deepest node has the last row and the End key reaches
    // it.
    viewed.state.tree().setExpandedFrom(viewed.node(u".1"_qs), true);
    viewed.view.setFocus();
    viewed.key(Qt::Key_End);
    QCOMPARE(viewed.currentKey(), u".60"_qs);
    const QRect rect = viewed.view.visualRect(viewed.view.currentIndex());
    // Where the text starts is on the screen: its left end, or its right end right to left.
    QVERIFY(viewed.view.viewport()->rect().contains(direction == Qt::LeftToRight ? rect.topLeft() : rect.topRight()));
    // Hit testing has to count in the sideways offset, or it would miss the row it has just
    // scrolled to.
    QCOMPARE(viewed.view.indexAt(rect.center()), viewed.view.currentIndex());
    viewed.key(Qt::Key_Home);
    // Going back to the first node has to undo the sideways scrolling too, or its text would stay
    // out of sight.
    QCOMPARE(viewed.view.horizontalScrollBar()->value(), 0);
}

void TestMenuTreeView::accessibleRowsFollowTheTree_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");

    // The view has the focus, so its first row becomes the current one; a command's node is
    // the selected one.
    for (const bool listening : {false, true}) {
        // Starts a table row with its first column filled in. Each case below is written once and
        // runs twice, and the suffix keeps the two names apart.
        const auto row = [listening](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + (listening ? u", listening"_qs : QString())))
                   << listening;
        };
        row("collapsed at first") << QStringList{} << QStringList{u"Start [+] focused"_qs, u"Ende"_qs};
        row("expand") << QStringList{u"expand .1"_qs}
                      << QStringList{u"Start [-] focused"_qs, u"A [+]"_qs, u"B"_qs, u"Ende"_qs};
        row("alles öffnen") << QStringList{u"alles öffnen .1"_qs}
                            << QStringList{u"Start [-] selected focused"_qs, u"A [-]"_qs, u"A1"_qs, u"B"_qs, u"Ende"_qs};
        row("collapse") << QStringList{u"alles öffnen .1"_qs, u"collapse .1"_qs}
                        << QStringList{u"Start [+] selected focused"_qs, u"Ende"_qs};
        // A1 was marked open while it had no children, so the new node shows at once. Selection
        // and focus stay on A1, where the command was given.
        row("einfügen into a leaf alles öffnen marked")
            << QStringList{u"alles öffnen .1"_qs, u"einfügen .3"_qs}
            << QStringList{u"Start [-]"_qs, u"A [-]"_qs, u"A1 [-] selected focused"_qs,
                           u"leer"_qs,      u"B"_qs,     u"Ende"_qs};
        // The selection may not stay on a deleted node: it goes to the next sibling, B, and the
        // undo in the case below brings it back to A.
        row("löschen") << QStringList{u"alles öffnen .1"_qs, u"löschen .2"_qs}
                       << QStringList{u"Start [-]"_qs, u"B selected focused"_qs, u"Ende"_qs};
        row("löschen, undo") << QStringList{u"alles öffnen .1"_qs, u"löschen .2"_qs, u"undo"_qs}
                             << QStringList{u"Start [-]"_qs, u"A [-] selected focused"_qs, u"A1"_qs, u"B"_qs,
                                            u"Ende"_qs};
        row("ausrücken to the top level")
            << QStringList{u"alles öffnen .1"_qs, u"ausrücken .2"_qs}
            << QStringList{u"Start [-]"_qs, u"B"_qs, u"Ende"_qs, u"A [-] selected focused"_qs, u"A1"_qs};
        // The node selected before is gone with the old tree, so no row is selected or focused;
        // the test allows for a null selected node.
        row("laden") << QStringList{u"alles öffnen .1"_qs, u"laden"_qs}
                     << QStringList{u"Geladen [+]"_qs, u"Zweiter"_qs};
    }
}

// The accessible tree holds the rows shown, as the view draws them, whether or not a client
// listens to the view's announcements.
void TestMenuTreeView::accessibleRowsFollowTheTree()
{
    QFETCH(bool, listening);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    Viewed viewed(smallMenu);
    TestFiles::writeBytes(viewed.directory.filePath(u"Menü.txt"_qs), "1-Geladen|\r\n1.1-Darunter|\r\n2-Zweiter|\r\n");
    QVERIFY(viewed.show());
    std::unique_ptr<Listening> listener;
    if (listening)
        listener = std::make_unique<Listening>(&viewed.view);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
    QVERIFY(tree);
    QCOMPARE(tree->role(), QAccessible::Tree);
    // Rows asked for before the steps must not outlive them.
    QCOMPARE(accessiblePicture(tree).size(), 2);
    for (const QString &step : steps) {
        viewed.step(step);
        if (QTest::currentTestFailed())
            return;
        // After some steps the event loop runs, while others are followed directly by the next
        // change. The rows have to come out right either way.
        if (step.size() % 2)
            QCoreApplication::processEvents();
    }

    QCOMPARE(accessiblePicture(tree), rows);
    QCOMPARE(tree->childCount(), viewed.view.shownRowCount());
    QAccessibleTableInterface *table = tree->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), tree->childCount());
    QCOMPARE(table->columnCount(), 1);
    // A client can reach a row as a child, as a table cell or by its index. All these ways must
    // lead to the same object and agree on whether it is selected.
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *row = tree->child(i);
        QCOMPARE(row->role(), QAccessible::TreeItem);
        QCOMPARE(row->parent(), tree);
        QCOMPARE(tree->indexOfChild(row), i);
        QCOMPARE(table->cellAt(i, 0), row);
        QCOMPARE(row->tableCellInterface()->rowIndex(), i);
        QCOMPARE(row->tableCellInterface()->isSelected(), table->isRowSelected(i));
    }
    const QList<QAccessibleInterface *> selected = table->selectedCells();
    const bool anySelected = viewed.state.selectedNode() != nullptr;
    // The view selects one node at most, so the list of cells has one entry or none.
    QCOMPARE(selected.size(), anySelected ? 1 : 0);
    if (anySelected)
        QCOMPARE(selected.front()->text(QAccessible::Name), viewed.state.selectedNode()->text());
    // An index past the end or below 0 must give null, since a client may ask with a number that
    // was right before the tree shrank.
    QCOMPARE(tree->child(tree->childCount()), nullptr);
    QCOMPARE(tree->child(-1), nullptr);
}

void TestMenuTreeView::accessibleRowsAreFoundWhereTheyAreDrawn()
{
    Viewed viewed(longMenu(40), {300, 200});
    QVERIFY(viewed.show());
    viewed.view.expand(viewed.index(u".3"_qs));
    viewed.view.verticalScrollBar()->setValue(2);
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
    // Accessible rects are in screen coordinates and the view's rects in those of its viewport, so
    // this origin is added before the two are compared.
    const QPoint origin = viewed.view.viewport()->mapToGlobal(QPoint(0, 0));

    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *row = tree->child(i);
        const QModelIndex index = viewed.view.indexOfRow(i);
        QCOMPARE(row->text(QAccessible::Name), viewed.state.tree().nodeAt(index)->text());
        QCOMPARE(row->rect(), viewed.view.visualRect(index).translated(origin));
        // Rows 0 and 1 are scrolled away. Any other row counts as on screen while its top edge
        // lies inside the viewport: with rows of 18 in a height of 200, row 13 starts at 198 and
        // counts, row 14 at 216 does not.
        const bool onScreen = i >= 2 && (i - 2) * viewed.view.rowHeight() < viewed.view.viewport()->height();
        QCOMPARE(bool(row->state().offscreen), !onScreen);
        const int middle = row->rect().center().y();
        // The last row may be cut off so far that its middle lies below the viewport, where no row
        // is found; it is passed over.
        if (onScreen && middle < origin.y() + viewed.view.viewport()->height())
            QCOMPARE(tree->childAt(origin.x() + 5, middle), row);
    }
    // Row 2 shows "Unter 2", the child of .3.
    QCOMPARE(tree->child(2)->text(QAccessible::Name), u"Unter 2"_qs);
    // Points just outside belong to no row. Below the viewport that begins at its height itself,
    // as the last pixel inside is height - 1.
    QCOMPARE(tree->childAt(origin.x() - 5, origin.y() + 1), nullptr);
    QCOMPARE(tree->childAt(origin.x() + 5, origin.y() - 1), nullptr);
    QCOMPARE(tree->childAt(origin.x() + 5, origin.y() + viewed.view.viewport()->height()), nullptr);
}

// A client may hold on to a row while the tree changes under it: the row then stands for
// nothing, and asking again gives the row as it is now.
void TestMenuTreeView::accessibleRowsOfAnOldLayoutAreDropped()
{
    Viewed viewed(smallMenu);
    QVERIFY(viewed.show());
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
    // The id is kept and not the pointer, because the interface may be deleted when the rows
    // change, while an id can still be looked up.
    const QAccessible::Id ende = QAccessible::uniqueId(tree->child(1));
    QCOMPARE(tree->child(1)->text(QAccessible::Name), u"Ende"_qs);

    viewed.view.expand(viewed.index(u".1"_qs));
    QAccessibleInterface *held = QAccessible::accessibleInterface(ende);
    // Right after the change two answers are allowed: the old row is gone, or it is still
    // registered but invalid. Once the tree has been asked for a row again, only the first will
    // do.
    QVERIFY(!held || !held->isValid());
    QCOMPARE(tree->child(1)->text(QAccessible::Name), u"A"_qs);
    QVERIFY(!QAccessible::accessibleInterface(ende));
}

void TestMenuTreeView::userActionsAreAnnounced_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QList<Announcement>>("announced");

    // Start expanded: .1 Start, .2 A (collapsed), .4 B, .5 Ende in rows 0 to 3.
    const auto key = [](Qt::Key key) { return QKeyCombination(key); };
    const Announcement reset{QAccessible::TableModelChanged, -1};
    // The order counts, as the lists are compared entry by entry: the old row loses the selection,
    // the new one gets it, and the focus follows.
    QTest::newRow("Down") << u".2"_qs << key(Qt::Key_Down)
                          << QList<Announcement>{{QAccessible::SelectionRemove, 1},
                                                 {QAccessible::Selection, 2},
                                                 {QAccessible::Focus, 2}};
    QTest::newRow("End") << u".1"_qs << key(Qt::Key_End)
                         << QList<Announcement>{{QAccessible::SelectionRemove, 0},
                                                {QAccessible::Selection, 3},
                                                {QAccessible::Focus, 3}};
    // Two things to tell: the state of the row that was opened, then that the rows as a whole are
    // different.
    QTest::newRow("Right expands") << u".2"_qs << key(Qt::Key_Right)
                                   << QList<Announcement>{{QAccessible::StateChanged, 1}, reset};
    QTest::newRow("Left collapses") << u".1"_qs << key(Qt::Key_Left)
                                    << QList<Announcement>{{QAccessible::StateChanged, 0}, reset};
    QTest::newRow("Left goes to the parent")
        << u".4"_qs << key(Qt::Key_Left)
        << QList<Announcement>{{QAccessible::SelectionRemove, 2}, {QAccessible::Selection, 0}, {QAccessible::Focus, 0}};
    // The subtree is opened in one go, so a single reset is expected and no change of state for
    // the nodes in it.
    QTest::newRow("* tells of the new rows once")
        << u".1"_qs << QKeyCombination(Qt::ShiftModifier, Qt::Key_Asterisk) << QList<Announcement>{reset};
}

// A screen reader follows the current node as keys move it, and hears of a node opened or
// closed and of rows that changed.
void TestMenuTreeView::userActionsAreAnnounced()
{
    QFETCH(QString, from);
    QFETCH(QKeyCombination, key);
    QFETCH(QList<Announcement>, announced);
    Viewed viewed(smallMenu);
    viewed.view.setSelectionMode(QAbstractItemView::SingleSelection);
    QVERIFY(viewed.show());
    viewed.view.activateWindow();
    // A widget gets the keyboard focus only in an active window, so this comes before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&viewed.view));
    viewed.view.setFocus();
    viewed.view.expand(viewed.index(u".1"_qs));
    viewed.state.setSelectedNode(viewed.node(from));
    // Lets the changes of the set-up arrive before the listening starts, so the list holds only
    // what the key causes.
    QCoreApplication::processEvents();
    Listening listening(&viewed.view);
    // Listening has to have switched the announcements on; without them the comparison below would
    // fail for a reason that has nothing to do with the key.
    QVERIFY(menuTreeAnnounces());

    viewed.key(key.key(), key.keyboardModifiers());
    QCoreApplication::processEvents();
    QCOMPARE(announcements, announced);
    // Holds for the cases that end with a focus event: the row it names must also be the one the
    // tree gives as its focused child. Where a reset comes last its row is -1, and no focus event
    // matches.
    if (announced.contains({QAccessible::Focus, announced.back().row})) {
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
        QAccessibleInterface *focused = tree->focusChild();
        QVERIFY(focused);
        QCOMPARE(tree->indexOfChild(focused), announced.back().row);
        QVERIFY(focused->state().focused);
        QCOMPARE(focused->text(QAccessible::Name), viewed.state.selectedNode()->text());
    }
}

// A screen reader that keeps the rows' names hears of a node renamed in place and of the
// undo of the rename.
void TestMenuTreeView::renamingIsAnnounced()
{
    Viewed viewed(smallMenu);
    QVERIFY(viewed.show());
    viewed.view.expand(viewed.index(u".1"_qs));
    QCoreApplication::processEvents();
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
    // Asks for the name before the rename, as a client does that keeps it. Row 2 is B, since Start
    // is open and A is closed.
    QCOMPARE(tree->child(2)->text(QAccessible::Name), u"B"_qs);
    Listening listening(&viewed.view);

    QVERIFY(viewed.history.rename(viewed.node(u".4"_qs), u"Beta"_qs));
    QCOMPARE(announcements, (QList<Announcement>{{QAccessible::NameChanged, 2}}));
    QCOMPARE(tree->child(2)->text(QAccessible::Name), u"Beta"_qs);
    // The undo selects the node again, which is told of too.
    viewed.history.undo();
    // Counted and not compared as a whole list, because the undo adds announcements of the
    // selection: one change of name comes from the rename and one from the undo.
    QCOMPARE(announcements.count({QAccessible::NameChanged, 2}), 2);
    QCOMPARE(tree->child(2)->text(QAccessible::Name), u"B"_qs);
}

// The row a screen reader stands on tells it when its findings change; other rows do not.
void TestMenuTreeView::findingsOfTheCurrentRowAreAnnounced()
{
    Viewed viewed({u"Start |Init"_qs, u"Info |ShowInfo"_qs, u"Ende |Off"_qs});
    Findings findings(viewed.state.tree());
    viewed.view.setFindings(&findings);
    // The findings are declared after the view's owner and so destroyed before it. This guard,
    // declared later still, runs first and takes them out of the view, which would otherwise be
    // left with a dangling pointer.
    const auto unset = qScopeGuard([&] { viewed.view.setFindings(nullptr); });
    QVERIFY(viewed.show());
    // As a click on the row does.
    viewed.view.setCurrentIndex(viewed.index(u".2"_qs));
    viewed.history.selectNode(viewed.node(u".2"_qs));
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&viewed.view);
    QCOMPARE(tree->child(1)->text(QAccessible::Description), QString());
    Listening listening(&viewed.view);

    // Gives the last row an error while the second is current: its marker changes, but nothing is
    // announced for it.
    QVERIFY(viewed.history.rename(viewed.node(u".3"_qs), u"Ende', 00h, 'X"_qs));
    QCOMPARE(announcements.count({QAccessible::DescriptionChanged, 2}), 0);
    QCOMPARE(viewed.view.markerOfRow(2), MenuTreeView::Marker::Error);
    // The same kind of name on the current row is announced exactly once, and the description then
    // carries the error.
    QVERIFY(viewed.history.rename(viewed.node(u".2"_qs), u"In', 00h, 'fo"_qs));
    QCOMPARE(announcements.count({QAccessible::DescriptionChanged, 1}), 1);
    QVERIFY(tree->child(1)->text(QAccessible::Description).startsWith(u"Fehler: "_qs));
    // The undo makes the node current again as it restores it: the reader hears of the row.
    const qsizetype before = announcements.size();
    viewed.history.undo();
    const QList<Announcement> afterUndo = announcements.mid(before);
    // Either announcement leads the reader to the row again, so one of the two is enough.
    QVERIFY(afterUndo.contains({QAccessible::DescriptionChanged, 1}) || afterUndo.contains({QAccessible::Focus, 1}));
    QCOMPARE(tree->child(1)->text(QAccessible::Description), QString());
}

// Without a client, the view builds no announcement at all: Qt's update handler hears none
// of the view's own.
void TestMenuTreeView::nothingIsAnnouncedWhileAccessibilityIsOff()
{
    Viewed viewed(smallMenu);
    QVERIFY(viewed.show());
    viewed.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewed.view));
    viewed.view.setFocus();
    viewed.state.setSelectedNode(viewed.node(u".1"_qs));
    // No Listening object exists in this test, so the view has to report that nobody wants its
    // announcements.
    QVERIFY(!menuTreeAnnounces());
    // Set by hand, because a Listening object would switch on the very announcements that must be
    // absent here.
    announcements.clear();
    announcingView = &viewed.view;
    // Records what reaches Qt's own handler instead. The handler from before is returned and put
    // back below.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordAnnouncement);
    // Opening a node and moving to the next row are both announced when there is a listener, as
    // userActionsAreAnnounced() shows, so an empty list at the end means something.
    viewed.key(Qt::Key_Right);
    viewed.key(Qt::Key_Down);
    QCOMPARE(viewed.currentKey(), u".2"_qs);
    viewed.step(u"alles öffnen .1"_qs);
    QCoreApplication::processEvents();
    QAccessible::installUpdateHandler(previous);
    announcingView = nullptr;
    QCOMPARE(announcements, QList<Announcement>{});
}

namespace {

// The child of anotherScrollModeIsCaught: a shown view set to the scroll mode it names.
int setScrollMode(int argc, char **argv, const QByteArray &mode)
{
    // main() branches off before it makes an application object, so the child needs one of its own
    // before any widget.
    QApplication application(argc, argv);
    Viewed viewed(smallMenu);
    // Ends without the text of the assertion, so the parent does not take a window that never
    // appeared for a caught scroll mode.
    if (!viewed.show())
        return 2;
    if (mode == "vertical")
        viewed.view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    else
        viewed.view.setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // A new size makes the view work out its layout again under the changed mode, and the event
    // loop delivers what is pending.
    viewed.view.resize(viewed.view.size() + QSize(0, 20));
    QCoreApplication::processEvents();
    // Reached only if no assertion stopped the program; the parent counts a normal end with 0 as a
    // failure.
    return 0;
}

} // namespace

// Written out where QTEST_MAIN would do otherwise, because the variable has to be looked at before
// an application or a test exists. Unset or empty, it leaves the normal test run.
int main(int argc, char **argv)
{
    if (const QByteArray mode = qgetenv("MENUTREEVIEW_SCROLL_MODE"); !mode.isEmpty())
        return setScrollMode(argc, argv, mode);
    QApplication application(argc, argv);
    TestMenuTreeView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menutreeview.moc"
