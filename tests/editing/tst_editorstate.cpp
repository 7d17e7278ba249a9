/*
 * Exercises the editor state without a window: which node the function text field belongs to, and
 * when its text moves into a node. Each test fills a small tree, selects nodes and sets the field
 * as typing would, then compares the node's text, the field and the current node. The texts reach
 * a node only with the next selection or store, so the order of the calls in a test is what it
 * tests. Keys such as ".2" are used to look nodes up in the trees built here.
 */
#include "editorstate.h"
#include "nodetag.h"
#include "treetext.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class TestEditorState : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void menuFileSitsInTheProgramDirectory();
    void firstSelectionStoresNothing();
    void selectionStoresTheFieldIntoTheShownNode();
    void selectingTheShownNodeAgainStoresTheField();
    void storeFunctionTextUsesTheSelectedNode();
    void storeIntoARemovedNodeLeavesTheTreeUnchanged_data();
    void storeIntoARemovedNodeLeavesTheTreeUnchanged();
    void currentNodeFollowsAMove();
};

void TestEditorState::startUp()
{
    // The spy counts two changes: one when "Text1" is put in, one when startUp empties the field.
    // The text is set beforehand so that the emptying is a real change.
    EditorState state;
    QSignalSpy field(&state, &EditorState::functionTextChanged);
    state.setFunctionText(u"Text1"_qs);
    state.startUp(QDir::tempPath());

    QCOMPARE(TreeText::flatten(state.tree(), TreeText::Keys::Shown), QStringList(u"[.1] Start"_qs));
    QVERIFY(state.tree().first()->tag().isEmpty());
    QCOMPARE(state.lastKey(), u".1"_qs);
    QCOMPARE(nextKey(state.lastKey()), u".2"_qs);
    QVERIFY(state.functionText().isEmpty());
    QCOMPARE(field.count(), 2);
    QCOMPARE(state.selectedNode(), nullptr);
    QCOMPARE(state.currentNode(), nullptr);
    QVERIFY(!state.hasCurrentNode());
}

void TestEditorState::menuFileSitsInTheProgramDirectory()
{
    EditorState state;
    // The directory is not created here, since the test looks at the path alone. A blank and an
    // umlaut in its name show that both come through unchanged. The first comparison expects
    // native separators, the second turns them back and cleans the path.
    const QString directory = QDir::tempPath() + u"/Menü Werkzeug"_qs;
    state.startUp(directory);
    QCOMPARE(state.menuFile(), QDir::toNativeSeparators(directory) + QDir::separator() + u"Menü.txt"_qs);
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(state.menuFile())), directory + u"/Menü.txt"_qs);
}

void TestEditorState::firstSelectionStoresNothing()
{
    EditorState state;
    state.startUp(QDir::tempPath());
    MenuNode *start = state.tree().first();
    // No node is shown yet, so this text has no owner. Selecting the start node must drop it
    // instead of storing it into the node just clicked.
    state.setFunctionText(u"verworfen"_qs);
    state.selectNode(start);
    QVERIFY(start->tag().isEmpty());
    QVERIFY(state.functionText().isEmpty());
    QCOMPARE(state.currentNode(), start);
}

void TestEditorState::selectionStoresTheFieldIntoTheShownNode()
{
    EditorState state;
    TreeText::build(state.tree(), {u"A"_qs, u"B |Alt"_qs});
    MenuNode *a = state.tree().find(u".1"_qs);
    MenuNode *b = state.tree().find(u".2"_qs);

    state.selectNode(a);
    state.setFunctionText(u" Init "_qs);
    // Setting the field alone leaves the node untouched. The blanks around "Init" must survive the
    // store that the selection of b then triggers.
    QCOMPARE(a->tag(), QString());
    state.selectNode(b);
    QCOMPARE(functionTextOf(a), u" Init "_qs);
    QCOMPARE(state.functionText(), u"Alt"_qs);
    QCOMPARE(state.currentNode(), b);

    state.selectNode(a);
    QCOMPARE(state.functionText(), u" Init "_qs);
    QCOMPARE(functionTextOf(b), u"Alt"_qs);
}

void TestEditorState::selectingTheShownNodeAgainStoresTheField()
{
    EditorState state;
    TreeText::build(state.tree(), {u"A |alt"_qs});
    MenuNode *a = state.tree().first();
    state.selectNode(a);
    state.setFunctionText(u"neu"_qs);
    // Storing has to come before the field is filled again from the node. The other way round,
    // "alt" would overwrite "neu".
    state.selectNode(a);
    QCOMPARE(functionTextOf(a), u"neu"_qs);
    QCOMPARE(state.functionText(), u"neu"_qs);
}

void TestEditorState::storeFunctionTextUsesTheSelectedNode()
{
    EditorState state;
    TreeText::build(state.tree(), {u"A"_qs, u"B |fb"_qs});
    MenuNode *a = state.tree().find(u".1"_qs);
    MenuNode *b = state.tree().find(u".2"_qs);

    state.selectNode(a);
    state.setFunctionText(u"fa"_qs);
    // selectNode made a the current node, but the tree has no selected node yet, so this store
    // does nothing: the tag stays empty and the field keeps "fa". Once b is selected, the same
    // call stores "fa" into a, the node shown so far, and goes on to show b.
    state.storeFunctionText();
    QVERIFY(a->tag().isEmpty());
    QCOMPARE(state.functionText(), u"fa"_qs);

    state.setSelectedNode(b);
    QCOMPARE(state.selectedNode(), b);
    QCOMPARE(state.currentNode(), a);
    state.storeFunctionText();
    QCOMPARE(functionTextOf(a), u"fa"_qs);
    QCOMPARE(state.functionText(), u"fb"_qs);
    QCOMPARE(state.currentNode(), b);
}

void TestEditorState::storeIntoARemovedNodeLeavesTheTreeUnchanged_data()
{
    QTest::addColumn<QString>("removedKey");
    QTest::addColumn<bool>("clearTree");

    QTest::newRow("the shown node") << u".2"_qs << false;
    // Removing .1 takes its child .2, the shown node, out of the tree with it.
    QTest::newRow("an ancestor") << u".1"_qs << false;
    QTest::newRow("whole tree replaced") << QString() << true;
}

void TestEditorState::storeIntoARemovedNodeLeavesTheTreeUnchanged()
{
    QFETCH(QString, removedKey);
    QFETCH(bool, clearTree);

    EditorState state;
    TreeText::build(state.tree(), {u"A"_qs, u"  A1 |f"_qs, u"B"_qs});
    state.selectNode(state.tree().find(u".2"_qs));
    state.setFunctionText(u"getippt"_qs);
    if (clearTree) {
        // The new tree has the same lines as the old one, but other nodes. The typed text belongs
        // to the old A1 and must not turn up in its lookalike.
        state.tree().clear();
        TreeText::build(state.tree(), {u"A"_qs, u"  A1 |f"_qs, u"B"_qs});
    } else {
        state.tree().remove(state.tree().find(removedKey));
    }
    // A node was shown, so hasCurrentNode stays true, while currentNode gives null because that
    // node has left the tree. Code that needs the node must ask for the second.
    QVERIFY(state.hasCurrentNode());
    QCOMPARE(state.currentNode(), nullptr);
    // Taken after the removal, so that the comparison below sees just what the selection does to
    // the tree.
    const QStringList before = TreeText::flatten(state.tree(), TreeText::Keys::Shown);

    MenuNode *b = state.tree().find(u".3"_qs);
    state.selectNode(b);
    QCOMPARE(TreeText::flatten(state.tree(), TreeText::Keys::Shown), before);
    QVERIFY(state.functionText().isEmpty());
    QCOMPARE(state.currentNode(), b);
}

void TestEditorState::currentNodeFollowsAMove()
{
    EditorState state;
    TreeText::build(state.tree(), {u"A"_qs, u"B"_qs, u"  B1"_qs});
    MenuNode *b1 = state.tree().find(u".3"_qs);
    state.selectNode(b1);
    state.setFunctionText(u"mitgenommen"_qs);
    // The move keeps the node itself, so b1 stays the current node under its new parent and still
    // gets the typed text at the next selection.
    QVERIFY(state.tree().setParent(b1, state.tree().find(u".1"_qs)));
    QCOMPARE(state.currentNode(), b1);
    state.selectNode(state.tree().find(u".1"_qs));
    QCOMPARE(functionTextOf(b1), u"mitgenommen"_qs);
}

QTEST_GUILESS_MAIN(TestEditorState)
#include "tst_editorstate.moc"
