/*
 * Checks that EditHistory turns a change of the menu tree into one step that undoes and redoes
 * exactly, within a limit on the steps and a budget for the nodes they hold. An Editor joins a
 * real EditorState, its history and a temporary directory. The table-driven tests set up a state,
 * perform one edit and compare pictures of the state before, after, undone and redone. The longer
 * ones mirror the history in a StepLog that supplies the expected pictures. That log must be
 * trimmed whenever the history drops old steps, or the two run apart.
 */
#include "menucommands.h"
#include "editreplay.h"
#include "menufile.h"
#include "editorstate.h"
#include "nodetag.h"
#include "popupcommand.h"
#include "testfiles.h"
#include "treetext.h"
#include "edithistory.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using enum MenuCommands::Index;

namespace {

// An editor without a window: its state, its history, a program directory of its own,
// and the model's contract checked throughout. No ScratchState: the model's tester is made
// before the start-up, so that it checks the start-up's change of the tree too.
class Editor
{
public:
    // The history and the tester are built on the state, so this relies on state being declared
    // before both. The small nodeBudget values of some tests make the history drop steps early.
    explicit Editor(const QStringList &lines = {}, qsizetype nodeBudget = EditHistory::defaultNodeBudget)
        : history(state, nodeBudget), tester(&state.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        state.startUp(directory.path());
        // The given lines replace the start-up's tree directly, past the history, so no step
        // exists yet. The last key must be set along with it, because new keys continue from
        // there: after the seven lines of sampleTree it is .7, and the next node inserted gets .8.
        if (!lines.isEmpty()) {
            state.tree().clear();
            state.setLastKey(TreeText::build(state.tree(), lines));
        }
    }

    // Returns null for a key that is not in the tree, which the tests use to check that a node is
    // gone.
    MenuNode *node(const QString &key) { return state.tree().find(key); }
    QString selectedKey() const
    {
        const MenuNode *selected = state.selectedNode();
        return selected ? selected->key() : QString();
    }
    // An empty key clears the selection.
    void select(const QString &key) { state.setSelectedNode(key.isEmpty() ? nullptr : node(key)); }
    // Makes the node with this key the current one, as a click does, with nothing stored.
    void makeCurrent(const QString &key) { EditReplay::makeCurrent(state, node(key)); }
    void writeMenuFile(const QByteArray &bytes) { TestFiles::writeBytes(state.menuFile(), bytes); }
    // An invariant that undo must keep: the key after the last one issued is not in the tree.
    // Otherwise the next insertion would give two nodes the same key.
    bool nextKeyIsFree() const { return !state.tree().find(nextKey(state.lastKey())); }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the tester and the history go before the state they refer to, and the directory
    // goes last.
    QTemporaryDir directory;
    EditorState state;
    EditHistory history;
    QAbstractItemModelTester tester;
};

const QStringList sampleTree{
    u"Start |"_qs,     u"  Info |ShowInfo"_qs, u"  Licht :.1.3"_qs,  u"    Kontrast |SetContrast"_qs,
    u"      Stufe"_qs, u"    Helligkeit"_qs,   u"Ende |PowerOff"_qs,
};

// Subtrees of 4, 2, 3, 1 and 5 nodes at the top level: 15 nodes.
const QStringList treeOfSubtrees{
    u"A"_qs,       u"  A1"_qs, u"  A2"_qs, u"  A3"_qs, u"B"_qs,    u"  B1"_qs, u"C"_qs,    u"  C1"_qs,
    u"    C11"_qs, u"D"_qs,    u"E"_qs,    u"  E1"_qs, u"  E2"_qs, u"  E3"_qs, u"  E4"_qs,
};

// A menu file of this many top-level nodes.
QByteArray menuFileOf(int nodeCount)
{
    // For 2 nodes the result is "1-Neu|\r\n2-Neu|\r\n".
    QByteArray bytes;
    for (int i = 1; i <= nodeCount; ++i)
        bytes += QByteArray::number(i) + "-Neu|\r\n";
    return bytes;
}

} // namespace

using EditReplay::Action;
using EditReplay::contentOf;
using EditReplay::pictureOf;
using EditReplay::RecordedStep;
using EditReplay::StepLog;
constexpr Action Command = Action::Command;
constexpr Action Rename = Action::Rename;
constexpr Action Click = Action::Click;

// Test table columns store their values through the metatype system. The macro has to stand at
// global scope, hence the full name.
Q_DECLARE_METATYPE(EditReplay::Action)

class TestEditHistory : public QObject
{
    Q_OBJECT

private slots:
    void eachChangeIsOneStep_data();
    void eachChangeIsOneStep();
    void whatChangesNoContentAddsNoStep_data();
    void whatChangesNoContentAddsNoStep();
    void outdentToTopLevelComesBackWhole();
    void aChangeAfterAnUndoDropsTheRedoSteps();
    void theHistoryIsBounded();
    void theSavedStepIsFollowed_data();
    void theSavedStepIsFollowed();
    void theNodeBudgetDropsTheOldestSteps_data();
    void theNodeBudgetDropsTheOldestSteps();
    void loadingAnEmptyFileIntoAnEmptyTreeIsAStep();
    void randomSequencesMatchAReplayWithoutTheUndoneSteps_data();
    void randomSequencesMatchAReplayWithoutTheUndoneSteps();
};

namespace {

// An edit of the tables below: the editor state it starts from and what it does.
struct Edit
{
    // An empty key here or in current means no node. The members stand in the order in which
    // fetchEdit lists its values, so reorder both together.
    QString selected;
    QString current;
    QString field;
    Action action;
    // The command to run; the rows for renames and clicks put an unused 0 here.
    int index;
    QString argument; // a rename's text, a clicked node, a menu file's lines
};

void addEditColumns()
{
    // Rows are filled by position with <<, so these columns come first and in this order; a test
    // adds its own columns after them.
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("argument");
}

Edit fetchEdit()
{
    // QFETCH looks a column up by name in the current row, so this works only while a test with
    // these columns is running.
    QFETCH(QString, selected);
    QFETCH(QString, current);
    QFETCH(QString, field);
    QFETCH(Action, action);
    QFETCH(int, index);
    QFETCH(QString, argument);
    return {selected, current, field, action, index, argument};
}

void setUp(Editor &editor, const Edit &edit)
{
    // The current node comes before the field and the selection, so that whatever making it
    // current does to those two is overwritten by the row's values.
    if (!edit.current.isEmpty())
        editor.makeCurrent(edit.current);
    // Set even when the row's text is empty: an empty field is an input of its own, as it can
    // clear a node's function.
    editor.state.setFunctionText(edit.field);
    editor.select(edit.selected);
    // Without an argument no menu file is written, which is the case the row "laden without a menu
    // file" needs.
    if (edit.index == Load && !edit.argument.isEmpty())
        editor.writeMenuFile(edit.argument.toLatin1());
}

// Returns whether the edit was carried out rather than refused.
bool perform(Editor &editor, const Edit &edit)
{
    switch (edit.action) {
    case Command:
        return editor.history.run(edit.index).ok();
    case Rename:
        return editor.history.rename(editor.node(edit.selected), edit.argument);
    case Click:
        // Selecting reports no refusal, so a click counts as carried out.
        editor.history.selectNode(editor.node(edit.argument));
        return true;
    }
    return false;
}

} // namespace

void TestEditHistory::eachChangeIsOneStep_data()
{
    addEditColumns();
    // "restored" is the key selected after the undo. "held" is the number of nodes outside the
    // tree that the step keeps so that it can put them back.
    QTest::addColumn<QString>("restored");
    QTest::addColumn<qsizetype>("held");

    const QString none;
    QTest::newRow("einfügen below a node")
        << u".3"_qs << u".2"_qs << u"typed"_qs << Command << int(Insert) << none << u".3"_qs << qsizetype(0);
    QTest::newRow("einfügen at the top level")
        << none << none << none << Command << int(Insert) << none << none << qsizetype(0);
    // The subtree of .3 is .3, .4, .5 and .6, so 4 nodes are held.
    QTest::newRow("löschen a subtree") << u".3"_qs << u".5"_qs << u"typed"_qs << Command << int(Delete) << none
                                       << u".3"_qs << qsizetype(4);
    QTest::newRow("löschen the current node")
        << u".2"_qs << u".2"_qs << none << Command << int(Delete) << none << u".2"_qs << qsizetype(1);
    QTest::newRow("einrücken") << u".6"_qs << none << none << Command << int(Indent) << none << u".6"_qs
                               << qsizetype(0);
    QTest::newRow("einrücken a top-level node")
        << u".7"_qs << none << none << Command << int(Indent) << none << u".7"_qs << qsizetype(0);
    // .5 moves from .4 to .3 as the same node, so nothing is held. Compare the next row, where .3
    // reaches the top level: a new node takes its place and the old one is held, without its
    // children, which move over.
    QTest::newRow("ausrücken to the grandparent")
        << u".5"_qs << none << none << Command << int(Outdent) << none << u".5"_qs << qsizetype(0);
    QTest::newRow("ausrücken to the top level")
        << u".3"_qs << u".4"_qs << u"typed"_qs << Command << int(Outdent) << none << u".3"_qs << qsizetype(1);
    QTest::newRow("ausrücken the current node to the top level")
        << u".2"_qs << u".2"_qs << none << Command << int(Outdent) << none << u".2"_qs << qsizetype(1);
    // Loading replaces the whole tree, so all 7 nodes of the sample are held. The same goes for
    // the next row, where there is no file to load.
    QTest::newRow("laden") << u".4"_qs << u".4"_qs << u"typed"_qs << Command << int(Load)
                           << u"1-Neu|X\r\n1.1-Unten|\r\n"_qs << u".4"_qs << qsizetype(7);
    QTest::newRow("laden without a menu file")
        << u".4"_qs << u".2"_qs << u"typed"_qs << Command << int(Load) << none << u".4"_qs << qsizetype(7);
    // The field differs from the function of .2, the current node, so saving first stores it
    // there. Undoing this selects .2, the node that changed, and not .4, which was selected.
    QTest::newRow("speichern stores the field")
        << u".4"_qs << u".2"_qs << u"NewInfo"_qs << Command << int(Save) << none << u".2"_qs << qsizetype(0);
    QTest::newRow("export stores the field")
        << u".4"_qs << u".2"_qs << u"NewInfo"_qs << Command << int(Export) << none << u".2"_qs << qsizetype(0);
    QTest::newRow("rename in place") << u".6"_qs << u".2"_qs << u"typed"_qs << Rename << 0 << u"Hell"_qs << u".6"_qs
                                     << qsizetype(0);
    QTest::newRow("a click stores a changed function text")
        << u".4"_qs << u".2"_qs << u"NewInfo"_qs << Click << 0 << u".4"_qs << u".2"_qs << qsizetype(0);
    // The empty field replaces "ShowInfo" in .2, so clearing a function is a change too.
    QTest::newRow("a click stores into the clicked node itself")
        << u".2"_qs << u".2"_qs << none << Click << 0 << u".2"_qs << u".2"_qs << qsizetype(0);
    QTest::newRow("a click stores into a node without a tag")
        << u".5"_qs << u".6"_qs << u"Neu"_qs << Click << 0 << u".5"_qs << u".6"_qs << qsizetype(0);
}

void TestEditHistory::eachChangeIsOneStep()
{
    const Edit edit = fetchEdit();
    QFETCH(QString, restored);
    QFETCH(qsizetype, held);

    Editor editor(sampleTree);
    setUp(editor, edit);
    const QStringList before = pictureOf(editor.state);

    QVERIFY(perform(editor, edit));
    const QStringList after = pictureOf(editor.state);
    const QString selectedAfter = editor.selectedKey();
    QVERIFY(after != before);
    QCOMPARE(editor.history.count(), 1);
    // Checked right after the edit, as the number of nodes held belongs to this one step.
    QCOMPARE(editor.history.heldNodeCount(), held);
    QVERIFY(editor.nextKeyIsFree());

    editor.history.undo();
    // The picture after an undo is not simply taken to equal the one before the edit:
    // pictureAfterUndo works out the expected one from the kind of step. Only the action and the
    // index are filled in for it.
    EditReplay::RecordedStep step;
    step.action = edit.action;
    step.index = edit.index;
    QCOMPARE(pictureOf(editor.state), EditReplay::pictureAfterUndo(step, before));
    QCOMPARE(editor.selectedKey(), restored);
    QVERIFY(editor.nextKeyIsFree());

    editor.history.redo();
    QCOMPARE(pictureOf(editor.state), after);
    QCOMPARE(editor.selectedKey(), selectedAfter);

    // A second undo shows that the redo left the step whole and did not use it up.
    editor.history.undo();
    QCOMPARE(pictureOf(editor.state), EditReplay::pictureAfterUndo(step, before));
}

void TestEditHistory::whatChangesNoContentAddsNoStep_data()
{
    addEditColumns();

    const QString none;
    // .2 is the first child of .1, so there is no sibling before it to move under.
    QTest::newRow("einrücken a first child") << u".2"_qs << none << none << Command << int(Indent) << none;
    QTest::newRow("einrücken with nothing selected") << none << none << none << Command << int(Indent) << none;
    QTest::newRow("ausrücken a top-level node") << u".7"_qs << none << none << Command << int(Outdent) << none;
    QTest::newRow("löschen with nothing selected") << none << none << none << Command << int(Delete) << none;
    // The entry 1.1.1 has no parent 1.1, so the file is refused and the old tree must stay.
    QTest::newRow("a refused menu file") << u".2"_qs << u".2"_qs << u"typed"_qs << Command << int(Load)
                                         << u"1-A|\r\n1.1.1-B|\r\n"_qs;
    // The field already equals the function of .2, so there is nothing to store.
    QTest::newRow("speichern with the field unchanged")
        << u".2"_qs << u".2"_qs << u"ShowInfo"_qs << Command << int(Save) << none;
    QTest::newRow("export") << u".2"_qs << u".2"_qs << u"ShowInfo"_qs << Command << int(Export) << none;
    QTest::newRow("alles öffnen") << u".1"_qs << none << none << Command << int(ExpandAll) << none;
    QTest::newRow("alles schliessen") << u".1"_qs << none << none << Command << int(CollapseAll) << none;
    QTest::newRow("the hidden item") << u".1"_qs << none << none << Command << int(Append) << none;
    QTest::newRow("a click without a change") << u".4"_qs << u".2"_qs << u"ShowInfo"_qs << Click << 0 << u".4"_qs;
    // No node is current yet, so the typed text belongs to none and must not be stored.
    QTest::newRow("the first click") << u".4"_qs << none << u"typed"_qs << Click << 0 << u".4"_qs;
    // Neither node has a function and the field is empty; an absent function and an empty one must
    // not count as different.
    QTest::newRow("a click on an untagged node after another")
        << u".6"_qs << u".5"_qs << none << Click << 0 << u".6"_qs;
    QTest::newRow("a rename to the same text") << u".6"_qs << none << none << Rename << 0 << u"Helligkeit"_qs;
}

void TestEditHistory::whatChangesNoContentAddsNoStep()
{
    const Edit edit = fetchEdit();
    // The insertion under .7 creates .8 and is the one step in the history. setUp runs after it,
    // because the insertion may itself change the selection.
    Editor editor(sampleTree);
    // A step before, which must stay the one to undo.
    editor.select(u".7"_qs);
    QVERIFY(editor.history.run(Insert));
    setUp(editor, edit);
    const QStringList treeBefore = contentOf(editor.state.tree());

    (void)perform(editor, edit);
    // The result of perform is ignored, since some rows are refused and others succeed. What
    // matters is that the tree is the same and no step was added.
    QCOMPARE(contentOf(editor.state.tree()), treeBefore);
    QCOMPARE(editor.history.count(), 1);
    // The one undo has to take back the insertion of .8. If the edit had added a step or replaced
    // this one, .8 would still be there.
    editor.history.undo();
    QVERIFY(!editor.node(u".8"_qs));
    QCOMPARE(contentOf(editor.state.tree()), contentOf(Editor(sampleTree).state.tree()));
}

void TestEditHistory::outdentToTopLevelComesBackWhole()
{
    Editor editor(sampleTree);
    // The pointers are kept to compare objects, not just contents: undo must put back this very
    // node, not an equal copy. It stays valid while it is out of the tree because the step holds
    // it.
    MenuNode *licht = editor.node(u".3"_qs);
    editor.state.tree().setExpanded(licht, true);
    editor.select(u".3"_qs);
    QVERIFY(editor.history.run(Outdent));
    // The sample's last key is .7, so the node made for the top level gets .8, and the key at the
    // end of its text changes with it. Expansion and children must carry over.
    MenuNode *recreated = editor.node(u".8"_qs);
    QVERIFY(recreated);
    QCOMPARE(recreated->text(), u"Licht :.8"_qs);
    QVERIFY(recreated->isExpanded());
    QCOMPARE(recreated->childCount(), 2);

    editor.history.undo();
    QCOMPARE(editor.node(u".3"_qs), licht);
    QCOMPARE(licht->childCount(), 2);
    QCOMPARE(licht->child(), editor.node(u".4"_qs));
    QVERIFY(!editor.node(u".8"_qs));
    // Undo also takes back the key that was issued.
    QCOMPARE(editor.state.lastKey(), u".7"_qs);

    // Redo must bring back the same new node rather than make another one.
    editor.history.redo();
    QCOMPARE(editor.node(u".8"_qs), recreated);
    QCOMPARE(recreated->child(), editor.node(u".4"_qs));
    QVERIFY(!editor.node(u".3"_qs));
}

void TestEditHistory::aChangeAfterAnUndoDropsTheRedoSteps()
{
    Editor editor(sampleTree);
    editor.select(u".1"_qs);
    QVERIFY(editor.history.run(Insert));
    QVERIFY(editor.history.run(Insert));
    // The insertions created .8 and .9; this undo removes .9 and leaves it as the step to redo.
    editor.history.undo();
    QVERIFY(editor.history.canRedo());
    editor.select(u".7"_qs);
    QVERIFY(editor.history.run(Delete));
    QVERIFY(!editor.history.canRedo());
    // With nothing left to redo, the call must do nothing. The 2 steps that remain are the
    // insertion of .8 and the deletion of .7.
    editor.history.redo();
    QVERIFY(!editor.node(u".7"_qs));
    QVERIFY(!editor.node(u".9"_qs));
    QCOMPARE(editor.history.count(), 2);
}

void TestEditHistory::theHistoryIsBounded()
{
    Editor editor;
    for (int i = 0; i < EditHistory::stepLimit + 20; ++i)
        QVERIFY(editor.history.run(Insert));
    QCOMPARE(editor.history.count(), EditHistory::stepLimit);
    while (editor.history.canUndo())
        editor.history.undo();
    // The 20 oldest insertions have lost their steps and can no longer be undone. Their 20 nodes
    // stay, with the one node of the start-up's tree: 21.
    QCOMPARE(editor.state.tree().nodeCount(), 21);
    QVERIFY(editor.nextKeyIsFree());
}

void TestEditHistory::theSavedStepIsFollowed_data()
{
    QTest::addColumn<int>("insertsBeforeSaving");
    QTest::addColumn<int>("insertsAfter");
    QTest::addColumn<int>("undos");
    QTest::addColumn<bool>("editAfterTheUndos");
    QTest::addColumn<bool>("saved");

    // Each row saves after 2 insertions, so the saved state is the one after step 2. The last
    // column tells whether the history must report that state again at the end.
    QTest::newRow("saved") << 2 << 0 << 0 << false << true;
    QTest::newRow("a step after saving") << 2 << 1 << 0 << false << false;
    QTest::newRow("undone back to the save") << 2 << 3 << 3 << false << true;
    // The edit drops only the 3 undone steps after the save. Undoing it returns to the saved
    // state.
    QTest::newRow("undone back to the save, then an edit and its undo") << 2 << 3 << 3 << true << true;
    QTest::newRow("undone past the save") << 2 << 0 << 1 << false << false;
    // The edit drops the undone steps, the one that led to the save among them.
    QTest::newRow("undone past the save, then an edit and its undo") << 2 << 0 << 1 << true << false;
    // The oldest steps went, the one that led to the save among them.
    QTest::newRow("the saved step dropped")
        << 2 << EditHistory::stepLimit + 1 << EditHistory::stepLimit << false << false;
    QTest::newRow("the oldest steps dropped down to the saved one")
        << 2 << EditHistory::stepLimit << EditHistory::stepLimit << false << true;
}

void TestEditHistory::theSavedStepIsFollowed()
{
    QFETCH(int, insertsBeforeSaving);
    QFETCH(int, insertsAfter);
    QFETCH(int, undos);
    QFETCH(bool, editAfterTheUndos);
    QFETCH(bool, saved);

    Editor editor;
    // A history without steps counts as saved.
    QVERIFY(editor.history.isSaved());
    for (int i = 0; i < insertsBeforeSaving; ++i)
        QVERIFY(editor.history.run(Insert));
    QVERIFY(!editor.history.isSaved());
    // The spies start after the first insertions, so they count only what saving sets off: one
    // change of the saved state, and no change of the steps.
    QSignalSpy savedChanges(&editor.history, &EditHistory::savedChanged);
    QSignalSpy steps(&editor.history, &EditHistory::changed);
    QVERIFY(editor.history.run(Save));
    QVERIFY(editor.history.isSaved());
    QCOMPARE(savedChanges.count(), 1);
    QCOMPARE(steps.count(), 0);
    for (int i = 0; i < insertsAfter; ++i)
        QVERIFY(editor.history.run(Insert));
    for (int i = 0; i < undos; ++i)
        editor.history.undo();
    if (editAfterTheUndos) {
        QVERIFY(editor.history.run(Insert));
        // The edit just made is always unsaved, whatever the undos before it reached.
        QVERIFY(!editor.history.isSaved());
        editor.history.undo();
    }
    QCOMPARE(editor.history.isSaved(), saved);
}

void TestEditHistory::theNodeBudgetDropsTheOldestSteps_data()
{
    QTest::addColumn<qsizetype>("budget");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("kept");
    QTest::addColumn<qsizetype>("held");

    // Deleting .1, .5, .7, .10 or .11 holds 4, 2, 3, 1 or 5 nodes. Here that is 4 + 2 + 0 + 3 = 9,
    // as an insertion holds none.
    QTest::newRow("every step within the budget")
        << qsizetype(15) << QStringList{u"löschen .1"_qs, u"löschen .5"_qs, u"einfügen"_qs, u"löschen .7"_qs} << 4
        << qsizetype(9);
    QTest::newRow("exactly the budget") << qsizetype(6) << QStringList{u"löschen .1"_qs, u"löschen .5"_qs} << 2
                                        << qsizetype(6);
    // 4 + 2 + 3 = 9 exceeds 6. Dropping the first step leaves 2 + 3 = 5.
    QTest::newRow("the oldest goes first")
        << qsizetype(6) << QStringList{u"löschen .1"_qs, u"löschen .5"_qs, u"löschen .7"_qs} << 2 << qsizetype(5);
    // 2 + 1 + 3 fills the budget exactly; the 5 more make 11. The older steps go one by one,
    // giving 9, 8 and then 5, so only the last remains.
    QTest::newRow("as many of the oldest as it takes")
        << qsizetype(6) << QStringList{u"löschen .5"_qs, u"löschen .10"_qs, u"löschen .7"_qs, u"löschen .11"_qs} << 1
        << qsizetype(5);
    // The first insertion holds nothing, but it is older than the deletion of .1 and must go with
    // it: a gap in the steps could not be undone across.
    QTest::newRow("steps without nodes go with the older ones")
        << qsizetype(6) << QStringList{u"einfügen"_qs, u"löschen .1"_qs, u"einfügen"_qs, u"löschen .11"_qs} << 2
        << qsizetype(5);
    QTest::newRow("the newest stays, however many nodes it holds")
        << qsizetype(3) << QStringList{u"löschen .1"_qs, u"löschen .11"_qs} << 1 << qsizetype(5);
    QTest::newRow("a zero budget keeps steps without nodes")
        << qsizetype(0) << QStringList{u"einfügen"_qs, u"einfügen"_qs, u"einfügen"_qs} << 3 << qsizetype(0);
    // The deletion is first kept alone, as the newest step. The insertion after it makes it an
    // older one, and its 4 nodes exceed a budget of 0.
    QTest::newRow("a zero budget after a step with nodes")
        << qsizetype(0) << QStringList{u"einfügen"_qs, u"löschen .1"_qs, u"einfügen"_qs} << 1 << qsizetype(0);
    // The 6 nodes of the undone steps are released when the new edit drops those steps, so only
    // its own 3 count.
    QTest::newRow("undone steps go before any older one")
        << qsizetype(6) << QStringList{u"löschen .1"_qs, u"löschen .5"_qs, u"undo"_qs, u"undo"_qs, u"löschen .7"_qs}
        << 1 << qsizetype(3);
    QTest::newRow("a step after an undo keeps the older ones within the budget")
        << qsizetype(6) << QStringList{u"löschen .1"_qs, u"löschen .5"_qs, u"undo"_qs, u"löschen .10"_qs} << 2
        << qsizetype(5);
    // Loading holds the tree that was there before: 15 nodes, then 3, then 2, which makes 20. In
    // the next row the 4 nodes of the last tree make 24, so the first load goes and 3 + 2 + 4 = 9
    // remain.
    QTest::newRow("laden holds the tree it replaced")
        << qsizetype(20) << QStringList{u"laden 3"_qs, u"laden 2"_qs, u"laden 4"_qs} << 3 << qsizetype(20);
    QTest::newRow("laden over laden drops the first")
        << qsizetype(20) << QStringList{u"laden 3"_qs, u"laden 2"_qs, u"laden 4"_qs, u"laden 1"_qs} << 3
        << qsizetype(9);
    // Deleting .1 leaves 11 of the 15 nodes for the load to hold. That is over the budget of 10 by
    // itself, so it is kept alone.
    QTest::newRow("laden beyond the budget is kept alone")
        << qsizetype(10) << QStringList{u"löschen .1"_qs, u"laden 3"_qs} << 1 << qsizetype(11);
}

// Every step kept still undoes and redoes to the exact trees, and no step before the oldest
// kept can be undone.
void TestEditHistory::theNodeBudgetDropsTheOldestSteps()
{
    QFETCH(qsizetype, budget);
    QFETCH(QStringList, edits);
    QFETCH(int, kept);
    QFETCH(qsizetype, held);

    Editor editor(treeOfSubtrees, budget);
    StepLog log;
    for (const QString &edit : edits) {
        if (edit == u"undo"_qs) {
            editor.history.undo();
            QCOMPARE(pictureOf(editor.state), log.undoStep());
            continue;
        }
        const QStringList words = edit.split(u' ');
        const int command = popupCommand(words.first());
        // popupCommand gives 0 for a word it does not know; a typing error in the table fails
        // here.
        QVERIFY2(command != 0, qPrintable(edit));
        // Clears what the last command left selected, so that an insertion goes to the top level
        // and only a deletion has a target.
        editor.select(QString());
        if (command == Delete) {
            editor.select(words.at(1));
            QVERIFY(editor.state.selectedNode());
        } else if (command == Load) {
            editor.writeMenuFile(menuFileOf(words.at(1).toInt()));
        }
        // Taken after the selection and the menu file are set, as undoing the step leads back to
        // this point.
        const QStringList before = pictureOf(editor.state);
        QVERIFY(editor.history.run(command));
        log.recordStep(EditReplay::stepFrom(editor.state, Command), before, pictureOf(editor.state));
        // The history may have dropped old steps to meet its budget. The log forgets the same
        // ones, or the comparisons below would use the wrong pictures.
        log.keepNewest(editor.history.count());
        // As in the window, the steps dropped are freed once the events are handled.
        QCoreApplication::processEvents();
        QVERIFY(editor.history.heldNodeCount() <= budget || editor.history.count() == 1);
    }
    QCOMPARE(editor.history.count(), kept);
    QCOMPARE(editor.history.index(), kept);
    QCOMPARE(editor.history.heldNodeCount(), held);

    const QStringList last = pictureOf(editor.state);
    for (int undone = 0; undone < kept; ++undone) {
        QVERIFY(editor.history.canUndo());
        editor.history.undo();
        QCOMPARE(pictureOf(editor.state), log.undoStep());
        QVERIFY(editor.nextKeyIsFree());
    }
    QVERIFY(!editor.history.canUndo());
    const QStringList first = pictureOf(editor.state);
    // One undo too many at the lower end must change nothing.
    editor.history.undo();
    QCOMPARE(pictureOf(editor.state), first);
    for (int redone = 0; redone < kept; ++redone) {
        QVERIFY(editor.history.canRedo());
        editor.history.redo();
        QCOMPARE(pictureOf(editor.state), log.redoStep());
    }
    QVERIFY(!editor.history.canRedo());
    QCOMPARE(pictureOf(editor.state), last);
    // Going all the way back and forth must not change how many nodes are held.
    QCOMPARE(editor.history.heldNodeCount(), held);
}

// Only the last key issued changes; the next "einfügen" depends on it.
void TestEditHistory::loadingAnEmptyFileIntoAnEmptyTreeIsAStep()
{
    Editor editor({u"A"_qs, u"B"_qs});
    editor.select(u".1"_qs);
    QVERIFY(editor.history.run(Delete));
    // Nothing is selected by hand in between: the first deletion must leave .2 selected for this
    // one.
    QVERIFY(editor.history.run(Delete));
    QVERIFY(editor.state.tree().isEmpty());
    editor.writeMenuFile({});
    QVERIFY(editor.history.run(Load));
    // The tree was empty before and after; what the load resets is the last key, from .2 to none.
    QCOMPARE(editor.state.lastKey(), QString());
    QCOMPARE(editor.history.count(), 3);
    editor.history.undo();
    QCOMPARE(editor.state.lastKey(), u".2"_qs);
    // With .2 restored as the last key, the new node is .3. Without the step for the load it would
    // start from .1 again.
    QVERIFY(editor.history.run(Insert));
    QCOMPARE(contentOf(editor.state.tree()), QStringList{u"[.3] leer |"_qs});
}

void TestEditHistory::randomSequencesMatchAReplayWithoutTheUndoneSteps_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qsizetype>("nodeBudget");
    for (quint32 seed = 1; seed <= 40; ++seed)
        QTest::addRow("seed %u", seed) << seed << EditHistory::defaultNodeBudget;
    // Most removals and every load then drop older steps.
    for (quint32 seed = 1; seed <= 20; ++seed)
        QTest::addRow("seed %u, a budget of 5 nodes", seed) << seed << qsizetype(5);
}

void TestEditHistory::randomSequencesMatchAReplayWithoutTheUndoneSteps()
{
    QFETCH(quint32, seed);
    QFETCH(qsizetype, nodeBudget);
    // The seed fixes the whole sequence, so a failing row can be run again. Adding, removing or
    // reordering a draw below changes what every seed does.
    QRandomGenerator random(seed);
    Editor editor(sampleTree, nodeBudget);
    StepLog log;
    bool anyDropped = false;
    QSignalSpy stepsChanged(&editor.history, &EditHistory::changed);

    const auto anyNode = [&]() -> MenuNode * {
        QList<MenuNode *> nodes;
        editor.state.tree().forEachNode([&](MenuNode *node) { nodes.append(node); });
        return nodes.isEmpty() ? nullptr : nodes.at(random.bounded(qsizetype(nodes.size())));
    };
    // "ShowInfo" is also the function of a sample node, so some clicks and saves store nothing.
    // The bounds 4 and 3 passed to random below must match the sizes of these two arrays.
    const QString functionTexts[] = {u""_qs, u"ShowInfo"_qs, u"Neu"_qs, u" x "_qs};
    const QString nodeTexts[] = {u"Eins"_qs, u"Zwei :.9"_qs, u"Drei"_qs};

    for (int move = 0; move < 300; ++move) {
        const int roll = int(random.bounded(100));
        // A roll that finds nothing to undo falls through to the redo, and if there is none
        // either, to the change of selection.
        if (roll < 15 && editor.history.canUndo()) {
            editor.history.undo();
            QCOMPARE(pictureOf(editor.state), log.undoStep());
            QVERIFY(editor.nextKeyIsFree());
            continue;
        }
        if (roll < 22 && editor.history.canRedo()) {
            editor.history.redo();
            QCOMPARE(pictureOf(editor.state), log.redoStep());
            continue;
        }
        if (roll < 35) {
            MenuNode *node = anyNode();
            editor.state.setSelectedNode(random.bounded(8) == 0 ? nullptr : node);
            continue;
        }
        if (roll < 42) {
            editor.state.setFunctionText(functionTexts[random.bounded(4)]);
            continue;
        }
        if (roll < 45) {
            (void)editor.history.run(random.bounded(2) ? ExpandAll : CollapseAll);
            continue;
        }
        // There is deliberately no continue: rolls 45 to 47 write the present tree as the menu
        // file and then load it, as rolls 48 to 51 load whatever file there is. If the tree cannot
        // be encoded, the earlier file stays.
        if (roll < 48) {
            QByteArray bytes;
            if (encodeMenuFile(editor.state.tree(), bytes))
                editor.writeMenuFile(bytes);
        }

        static const int commands[] = {Insert, Insert, Insert, Delete, Indent, Indent, Outdent, Outdent, Save, Export};
        RecordedStep step;
        if (roll < 52) {
            step = EditReplay::stepFrom(editor.state, Command);
            step.index = Load;
        } else if (roll < 62) {
            MenuNode *node = anyNode();
            if (!node)
                continue;
            // Selected before the step is taken from the state, because the rename further down
            // finds its node through step.selected.
            editor.state.setSelectedNode(node);
            step = EditReplay::stepFrom(editor.state, Rename);
            step.argument = nodeTexts[random.bounded(3)];
        } else if (roll < 75) {
            MenuNode *node = anyNode();
            if (!node)
                continue;
            step = EditReplay::stepFrom(editor.state, Click);
            step.argument = node->key();
        } else {
            step = EditReplay::stepFrom(editor.state, Command);
            step.index = commands[random.bounded(int(std::size(commands)))];
        }

        const QStringList before = pictureOf(editor.state);
        // Cleared right before the edit, so a signal now means that this edit changed the steps.
        // Edits that are refused or change nothing must not reach the log.
        stepsChanged.clear();
        switch (step.action) {
        case Command:
            (void)editor.history.run(step.index);
            break;
        case Rename:
            (void)editor.history.rename(editor.node(step.selected), step.argument);
            break;
        case Click:
            editor.history.selectNode(editor.node(step.argument));
            break;
        }
        if (!stepsChanged.isEmpty()) {
            log.recordStep(step, before, pictureOf(editor.state));
            // The log has just gained the new step. If the history counts fewer, it dropped old
            // ones, and this has to be noticed before the log is trimmed to match.
            anyDropped = anyDropped || editor.history.count() < log.steps().size();
            log.keepNewest(editor.history.count());
            QVERIFY(editor.history.heldNodeCount() <= nodeBudget || editor.history.count() == 1);
        }
        QVERIFY(editor.nextKeyIsFree());
    }

    if (anyDropped) {
        // The steps dropped cannot be replayed: every kept one is undone instead, back to the
        // picture before the oldest, and no further.
        while (editor.history.canUndo()) {
            QVERIFY(!log.steps().isEmpty());
            editor.history.undo();
            QCOMPARE(pictureOf(editor.state), log.undoStep());
        }
        QVERIFY(log.steps().isEmpty());
        return;
    }
    // With no step dropped, the log still reaches back to the sample tree. Replaying its steps on
    // a fresh editor leaves out what was undone, so a trace that an undone step left behind shows
    // up as a difference in the file or the contents.
    Editor replayed(sampleTree);
    EditReplay::replay(replayed.state, log.steps());
    QByteArray expected;
    QByteArray actual;
    QVERIFY(encodeMenuFile(replayed.state.tree(), expected));
    QVERIFY(encodeMenuFile(editor.state.tree(), actual));
    QCOMPARE(actual, expected);
    QCOMPARE(contentOf(editor.state.tree()), contentOf(replayed.state.tree()));
}

QTEST_GUILESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
