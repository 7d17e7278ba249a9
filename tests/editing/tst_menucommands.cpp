#include "menucommands.h"
#include "asmexport.h"
#include "editorstate.h"
#include "scratchstate.h"
#include "nodetag.h"
#include "testfiles.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace MenuCommands;

using TestFiles::readBytes;

namespace {

// Keeps the model's contract checked while commands change the tree. No ScratchState: most
// commands tested here need no program folder, and the file commands' tests start the state
// up in one of their own once the model's tester watches it.
class CommandFixture
{
public:
    explicit CommandFixture(const QStringList &lines = {})
        : tester(&state.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        TreeText::build(state.tree(), lines);
    }

    MenuNode *node(const QString &key) { return state.tree().find(key); }
    QStringList tree() const { return TreeText::flatten(state.tree(), TreeText::Keys::Shown); }
    void select(const QString &key)
    {
        if (!key.isEmpty())
            state.setSelectedNode(node(key));
    }

    EditorState state;
    QAbstractItemModelTester tester;
};

} // namespace

class TestMenuCommands : public QObject
{
    Q_OBJECT

private slots:
    void treeCommands_data();
    void treeCommands();
    void outdentToTopLevelLeavesTheOldNodeBehind();
    void expandAndCollapseWalkToTheEnd_data();
    void expandAndCollapseWalkToTheEnd();
    void fileCommandsReadAndWriteBesideTheProgram();
    void fileCommandFailuresComeBack_data();
    void fileCommandFailuresComeBack();
    void saveStoresTheTypedFunctionText_data();
    void saveStoresTheTypedFunctionText();
    void exportStoresTheFieldOnlyForASelectedNode_data();
    void exportStoresTheFieldOnlyForASelectedNode();
    void idsStayAsGiven_data();
    void idsStayAsGiven();
    void everyItemHasAnIdTheFuzzerKnows();
};

void TestMenuCommands::treeCommands_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("lastKey");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("expectedLastKey");

    QTest::newRow("einfügen into an empty tree")
        << QStringList() << u".4"_qs << QString() << QList<int>{Insert} << QStringList{u"[.5] leer"_qs} << u".5"_qs;
    QTest::newRow("einfügen after an empty menu file was loaded")
        << QStringList() << QString() << QString() << QList<int>{Insert} << QStringList{u"[1] leer"_qs} << u"1"_qs;
    QTest::newRow("einfügen with nothing selected adds a top-level node")
        << QStringList{u"A"_qs, u"  A1"_qs} << u".2"_qs << QString() << QList<int>{Insert}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"[.3] leer"_qs} << u".3"_qs;
    QTest::newRow("einfügen twice on one node, in creation order")
        << QStringList{u"A"_qs, u"  A1"_qs, u"B"_qs} << u".3"_qs << u".1"_qs << QList<int>{Insert, Insert}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.4] leer"_qs, u"  [.5] leer"_qs, u"[.3] B"_qs} << u".5"_qs;
    QTest::newRow("einfügen on a command node keeps its function text")
        << QStringList{u"A |Init"_qs} << u".1"_qs << u".1"_qs << QList<int>{Insert}
        << QStringList{u"[.1] A |Init"_qs, u"  [.2] leer"_qs} << u".2"_qs;
    QTest::newRow("einfügen passes over keys in use")
        << QStringList{u"A"_qs, u"B"_qs, u"C"_qs} << u".1"_qs << QString() << QList<int>{Insert}
        << QStringList{u"[.1] A"_qs, u"[.2] B"_qs, u"[.3] C"_qs, u"[.4] leer"_qs} << u".4"_qs;

    QTest::newRow("löschen takes the subtree along")
        << QStringList{u"A"_qs, u"  A1"_qs, u"    A11"_qs, u"B"_qs} << u".4"_qs << u".2"_qs << QList<int>{Delete}
        << QStringList{u"[.1] A"_qs, u"[.4] B"_qs} << u".4"_qs;
    QTest::newRow("löschen with nothing selected")
        << QStringList{u"A"_qs} << u".1"_qs << QString() << QList<int>{Delete} << QStringList{u"[.1] A"_qs} << u".1"_qs;

    QTest::newRow("einrücken on the first top-level node")
        << QStringList{u"A"_qs, u"B"_qs} << u".2"_qs << u".1"_qs << QList<int>{Indent}
        << QStringList{u"[.1] A"_qs, u"[.2] B"_qs} << u".2"_qs;
    QTest::newRow("einrücken on a first child")
        << QStringList{u"A"_qs, u"  A1"_qs, u"  A2"_qs} << u".3"_qs << u".2"_qs << QList<int>{Indent}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.3] A2"_qs} << u".3"_qs;
    QTest::newRow("einrücken on the second of three top-level nodes")
        << QStringList{u"A"_qs, u"  A1"_qs, u"B |fb"_qs, u"  B1"_qs, u"C"_qs} << u".5"_qs << u".3"_qs
        << QList<int>{Indent}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.3] B |fb"_qs, u"    [.4] B1"_qs, u"[.5] C"_qs} << u".5"_qs;
    QTest::newRow("einrücken with nothing selected")
        << QStringList{u"A"_qs, u"B"_qs} << u".2"_qs << QString() << QList<int>{Indent}
        << QStringList{u"[.1] A"_qs, u"[.2] B"_qs} << u".2"_qs;

    QTest::newRow("ausrücken on a top-level node")
        << QStringList{u"A"_qs, u"B"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] A"_qs, u"[.2] B"_qs} << u".2"_qs;
    QTest::newRow("ausrücken three levels deep, to the end of the grandparent's children")
        << QStringList{u"A"_qs, u"  B"_qs, u"    C |fc"_qs, u"      D"_qs, u"    E"_qs, u"  F"_qs} << u".6"_qs
        << u".3"_qs << QList<int>{Outdent} << QStringList{u"[.1] A"_qs,   u"  [.2] B"_qs,     u"    [.5] E"_qs,
                                                          u"  [.6] F"_qs, u"  [.3] C |fc"_qs, u"    [.4] D"_qs}
        << u".6"_qs;
    QTest::newRow("ausrücken to the top level puts the new key after the ':'")
        << QStringList{u"Haus"_qs, u"  Licht :.1.2"_qs, u"Garten"_qs} << u".6"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Garten"_qs, u"[.7] Licht :.7"_qs} << u".7"_qs;
    QTest::newRow("ausrücken to the top level cuts after the last ':'")
        << QStringList{u"Haus"_qs, u"  A :B :.1.2"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] A :B :.3"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level replaces a key between spaces")
        << QStringList{u"Haus"_qs, u"  Licht : .1.2 "_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Licht :.3"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level replaces a key without a dot")
        << QStringList{u"Haus"_qs, u"  Zähler :12"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Zähler :.3"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level keeps a unit after the ':'")
        << QStringList{u"Haus"_qs, u"  Spannung : Volt"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Spannung : Volt"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level keeps a unit right after the ':'")
        << QStringList{u"Haus"_qs, u"  Strom:mA"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Strom:mA"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level keeps what follows a key's ':'")
        << QStringList{u"Haus"_qs, u"  A :.1.2 :B"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] A :.1.2 :B"_qs} << u".3"_qs;
    for (const QString &text : {u"A :1."_qs, u"B :.1..2"_qs, u"C :."_qs, u"D :"_qs, u"E :1,5"_qs, u"F :٣"_qs})
        QTest::addRow("ausrücken to the top level keeps \"%s\", no key", qPrintable(text))
            << QStringList{u"Haus"_qs, u"  "_qs + text} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
            << QStringList{u"[.1] Haus"_qs, u"[.3] "_qs + text} << u".3"_qs;
    QTest::newRow("ausrücken to the top level keeps a text without ':'")
        << QStringList{u"Haus"_qs, u"  Licht"_qs} << u".2"_qs << u".2"_qs << QList<int>{Outdent}
        << QStringList{u"[.1] Haus"_qs, u"[.3] Licht"_qs} << u".3"_qs;
    QTest::newRow("ausrücken to the top level carries tag and subtree")
        << QStringList{u"A"_qs, u"  B |fb"_qs, u"    C |fc"_qs, u"    D"_qs, u"      E |fe"_qs, u"  F"_qs} << u".6"_qs
        << u".2"_qs << QList<int>{Outdent} << QStringList{u"[.1] A"_qs,       u"  [.6] F"_qs, u"[.7] B |fb"_qs,
                                                          u"  [.3] C |fc"_qs, u"  [.4] D"_qs, u"    [.5] E |fe"_qs}
        << u".7"_qs;
    QTest::newRow("ausrücken with nothing selected")
        << QStringList{u"A"_qs, u"  A1"_qs} << u".2"_qs << QString() << QList<int>{Outdent}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs} << u".2"_qs;

    QTest::newRow("neuer Eintrag danach follows the selected node, before its next sibling")
        << QStringList{u"A"_qs, u"  A1"_qs, u"  A2"_qs} << u".3"_qs << u".2"_qs << QList<int>{EntryAfter}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.4] leer"_qs, u"  [.3] A2"_qs} << u".4"_qs;
    QTest::newRow("neuer Eintrag danach twice: each after the one added before")
        << QStringList{u"A"_qs, u"B"_qs} << u".2"_qs << u".1"_qs << QList<int>{EntryAfter, EntryAfter}
        << QStringList{u"[.1] A"_qs, u"[.3] leer"_qs, u"[.4] leer"_qs, u"[.2] B"_qs} << u".4"_qs;
    QTest::newRow("neuer Eintrag danach with nothing selected ends the top level")
        << QStringList{u"A"_qs, u"  A1"_qs} << u".2"_qs << QString() << QList<int>{EntryAfter}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"[.3] leer"_qs} << u".3"_qs;

    QTest::newRow("nach oben swaps with the previous sibling, subtree, key and tag along")
        << QStringList{u"A"_qs, u"B |fb"_qs, u"  B1"_qs, u"C"_qs} << u".4"_qs << u".2"_qs << QList<int>{MoveUp}
        << QStringList{u"[.2] B |fb"_qs, u"  [.3] B1"_qs, u"[.1] A"_qs, u"[.4] C"_qs} << u".4"_qs;
    QTest::newRow("nach oben on a first child does nothing")
        << QStringList{u"A"_qs, u"  A1"_qs, u"  A2"_qs} << u".3"_qs << u".2"_qs << QList<int>{MoveUp}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.3] A2"_qs} << u".3"_qs;
    QTest::newRow("nach unten swaps with the next sibling")
        << QStringList{u"A"_qs, u"  A1"_qs, u"  A2"_qs, u"  A3"_qs} << u".4"_qs << u".2"_qs
        << QList<int>{MoveDown, MoveDown}
        << QStringList{u"[.1] A"_qs, u"  [.3] A2"_qs, u"  [.4] A3"_qs, u"  [.2] A1"_qs} << u".4"_qs;
    QTest::newRow("nach unten on a last node does nothing")
        << QStringList{u"A"_qs, u"B"_qs} << u".2"_qs << u".2"_qs << QList<int>{MoveDown}
        << QStringList{u"[.1] A"_qs, u"[.2] B"_qs} << u".2"_qs;

    QTest::newRow("duplizieren puts a copy with fresh keys right after")
        << QStringList{u"A |fa"_qs, u"  A1 |f1"_qs, u"B"_qs} << u".3"_qs << u".1"_qs << QList<int>{Duplicate}
        << QStringList{u"[.1] A |fa"_qs, u"  [.2] A1 |f1"_qs, u"[.4] A |fa"_qs, u"  [.5] A1 |f1"_qs, u"[.3] B"_qs}
        << u".5"_qs;
    // Through the clipboard a node takes the tag the menu file would give it, "|" and its
    // function text, also where it had none: the file's bytes are the same.
    QTest::newRow("kopieren, danach einsetzen: the copy follows the selected node")
        << QStringList{u"A"_qs, u"  A1 |f1"_qs, u"B"_qs} << u".3"_qs << u".2"_qs << QList<int>{Copy, PasteAfter}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1 |f1"_qs, u"  [.4] A1 |f1"_qs, u"[.3] B"_qs} << u".4"_qs;
    QTest::newRow("kopieren, als Kinder einsetzen: the copy ends the children")
        << QStringList{u"A"_qs, u"  A1"_qs, u"B |fb"_qs} << u".3"_qs << u".1"_qs << QList<int>{Copy, PasteInto}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.4] A |"_qs, u"    [.5] A1 |"_qs, u"[.3] B |fb"_qs}
        << u".5"_qs;
    QTest::newRow("ausschneiden takes the subtree; einsetzen brings it back with new keys")
        << QStringList{u"A"_qs, u"B"_qs, u"  B1"_qs, u"C"_qs} << u".4"_qs << u".2"_qs << QList<int>{Cut, PasteAfter}
        << QStringList{u"[.1] A"_qs, u"[.4] C"_qs, u"[.5] B |"_qs, u"  [.6] B1 |"_qs} << u".6"_qs;
    QTest::newRow("einsetzen of an empty clipboard does nothing")
        << QStringList{u"A"_qs} << u".1"_qs << u".1"_qs << QList<int>{PasteAfter, PasteInto}
        << QStringList{u"[.1] A"_qs} << u".1"_qs;
    QTest::newRow("rückgängig and wiederholen do nothing without a history")
        << QStringList{u"A"_qs} << u".1"_qs << u".1"_qs << QList<int>{Insert, Undo, Redo}
        << QStringList{u"[.1] A"_qs, u"  [.2] leer"_qs} << u".2"_qs;

    QTest::newRow("hidden item, separators and unknown indices do nothing")
        << QStringList{u"A"_qs, u"  A1"_qs} << u".2"_qs << u".2"_qs
        << QList<int>{Append, 10, 20, 30, 50, 0, -1, 5, 15, 24, 33, 56, 63, 99}
        << QStringList{u"[.1] A"_qs, u"  [.2] A1"_qs} << u".2"_qs;
}

void TestMenuCommands::treeCommands()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, lastKey);
    QFETCH(QString, selected);
    QFETCH(QList<int>, commands);
    QFETCH(QStringList, expected);
    QFETCH(QString, expectedLastKey);

    CommandFixture fixture(tree);
    EditorState &state = fixture.state;
    state.setLastKey(lastKey);
    MenuNode *shown = state.tree().first();
    if (shown)
        state.selectNode(shown);
    state.setFunctionText(u"getippt"_qs);
    fixture.select(selected);

    QSignalSpy expandedChanges(&state.tree(), &MenuTree::expandedChanged);

    for (int index : commands)
        QVERIFY(run(state, index).ok());

    // None of these commands opens or closes a node, "einfügen" not even the one it adds to.
    for (const QList<QVariant> &change : expandedChanges)
        QVERIFY(!change.at(1).toBool());
    state.tree().forEachNode([](MenuNode *node) { QVERIFY(!node->isExpanded()); });
    QCOMPARE(fixture.tree(), expected);
    QCOMPARE(state.lastKey(), expectedLastKey);
    QCOMPARE(state.functionText(), u"getippt"_qs);
    QCOMPARE(state.currentNode(), shown);
}

void TestMenuCommands::outdentToTopLevelLeavesTheOldNodeBehind()
{
    CommandFixture fixture({u"A"_qs, u"  B |fb"_qs, u"    C"_qs});
    EditorState &state = fixture.state;
    state.setLastKey(u".3"_qs);
    MenuNode *b = fixture.node(u".2"_qs);
    state.selectNode(b);
    fixture.select(u".2"_qs);
    state.setFunctionText(u"getippt"_qs);

    QVERIFY(run(state, Outdent).ok());

    MenuNode *recreated = fixture.node(u".4"_qs);
    QVERIFY(recreated);
    QCOMPARE(fixture.node(u".2"_qs), nullptr);
    // The entry moved: the node made for it takes the old node's place in the selection.
    QCOMPARE(state.selectedNode(), recreated);
    QCOMPARE(state.currentNode(), nullptr);
    QCOMPARE(fixture.node(u".3"_qs)->parent(), recreated);

    const QStringList before = fixture.tree();
    state.selectNode(recreated);
    QCOMPARE(fixture.tree(), before);
    QCOMPARE(state.functionText(), u"fb"_qs);
}

void TestMenuCommands::expandAndCollapseWalkToTheEnd_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("walked");

    QTest::newRow("alles öffnen from the first node covers the tree")
        << int(ExpandAll) << u".1"_qs
        << QStringList{u".1"_qs, u".2"_qs, u".3"_qs, u".4"_qs, u".5"_qs, u".6"_qs, u".7"_qs};
    QTest::newRow("alles öffnen on the last node expands only it")
        << int(ExpandAll) << u".7"_qs << QStringList{u".7"_qs};
    QTest::newRow("alles öffnen from a leaf goes on past its parent's end")
        << int(ExpandAll) << u".3"_qs << QStringList{u".3"_qs, u".4"_qs, u".5"_qs, u".6"_qs, u".7"_qs};
    QTest::newRow("alles schliessen from a middle node spares its ancestors")
        << int(CollapseAll) << u".2"_qs << QStringList{u".2"_qs, u".3"_qs, u".4"_qs, u".5"_qs, u".6"_qs, u".7"_qs};
    QTest::newRow("alles öffnen with nothing selected") << int(ExpandAll) << QString() << QStringList();
    QTest::newRow("alles schliessen with nothing selected") << int(CollapseAll) << QString() << QStringList();
}

void TestMenuCommands::expandAndCollapseWalkToTheEnd()
{
    QFETCH(int, command);
    QFETCH(QString, selected);
    QFETCH(QStringList, walked);

    CommandFixture fixture({u"A"_qs, u"  A1"_qs, u"    A11"_qs, u"  A2"_qs, u"B"_qs, u"  B1"_qs, u"C"_qs});
    MenuTree &tree = fixture.state.tree();
    const bool expanded = command == ExpandAll;
    tree.forEachNode([&](MenuNode *node) { tree.setExpanded(node, !expanded); });
    fixture.select(selected);
    QSignalSpy changes(&tree, &MenuTree::expandedChanged);

    QVERIFY(run(fixture.state, command).ok());

    QStringList changedKeys;
    for (const QList<QVariant> &change : changes) {
        QCOMPARE(change.at(1).toBool(), expanded);
        changedKeys.append(tree.nodeAt(change.at(0).toModelIndex())->key());
    }
    QCOMPARE(changedKeys, walked);
    tree.forEachNode(
        [&](MenuNode *node) { QCOMPARE(node->isExpanded(), walked.contains(node->key()) ? expanded : !expanded); });
}

void TestMenuCommands::fileCommandsReadAndWriteBesideTheProgram()
{
    QTemporaryDir programDirectory;
    QVERIFY(programDirectory.isValid());
    CommandFixture fixture;
    EditorState &state = fixture.state;
    state.startUp(programDirectory.path());
    const QString data = QStringLiteral(EDITOR_TEST_DATA "/single-node/");

    QVERIFY(run(state, Save).ok());
    QCOMPARE(readBytes(programDirectory.filePath(u"Menü.txt"_qs)), readBytes(data + u"menu.txt"_qs));
    QVERIFY(run(state, Export).ok());
    QCOMPARE(readBytes(programDirectory.filePath(u"Menü.asm"_qs)),
             readBytes(QStringLiteral(EXPORT_TEST_CASES "/single_node/expected.asm")));

    QVERIFY(run(state, Insert).ok());
    QVERIFY(run(state, Load).ok());
    QCOMPARE(fixture.tree(), QStringList{u"[.1] Start |"_qs});
    QCOMPARE(state.lastKey(), u".1"_qs);
}

void TestMenuCommands::fileCommandFailuresComeBack_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("menuFile");
    QTest::addColumn<bool>("emptyTree");

    QTest::newRow("laden refuses a line without '-'") << int(Load) << QByteArray("1-Start|\r\nkaputt\r\n") << false;
    QTest::newRow("export refuses an empty tree") << int(Export) << QByteArray() << true;
}

void TestMenuCommands::fileCommandFailuresComeBack()
{
    QFETCH(int, command);
    QFETCH(QByteArray, menuFile);
    QFETCH(bool, emptyTree);

    QTemporaryDir programDirectory;
    QVERIFY(programDirectory.isValid());
    CommandFixture fixture;
    EditorState &state = fixture.state;
    state.startUp(programDirectory.path());
    if (!menuFile.isEmpty()) {
        QFile file(programDirectory.filePath(u"Menü.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(menuFile);
    }
    if (emptyTree)
        state.tree().clear();
    const QStringList before = fixture.tree();

    const Outcome outcome = run(state, command);
    QVERIFY(!outcome.ok());
    QVERIFY(!outcome.message().isEmpty());
    QCOMPARE(fixture.tree(), before);
    QCOMPARE(state.lastKey(), u".1"_qs);
    QVERIFY(!QFile::exists(programDirectory.filePath(u"Menü.asm"_qs)));
}

void TestMenuCommands::saveStoresTheTypedFunctionText_data()
{
    QTest::addColumn<QString>("selectedKey");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("currentKey");

    QTest::newRow("the shown node selected")
        << u".1"_qs << QByteArray("1-A|getippt\r\n2-B|alt\r\n") << u"getippt"_qs << u".1"_qs;
    QTest::newRow("another node selected")
        << u".2"_qs << QByteArray("1-A|getippt\r\n2-B|alt\r\n") << u"alt"_qs << u".2"_qs;
    QTest::newRow("no node selected") << QString() << QByteArray("1-A|\r\n2-B|alt\r\n") << u"getippt"_qs << u".1"_qs;
}

void TestMenuCommands::saveStoresTheTypedFunctionText()
{
    QFETCH(QString, selectedKey);
    QFETCH(QByteArray, written);
    QFETCH(QString, field);
    QFETCH(QString, currentKey);

    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), {u"A"_qs, u"B |alt"_qs});
    state.selectNode(state.tree().find(u".1"_qs));
    state.setFunctionText(u"getippt"_qs);
    if (!selectedKey.isNull())
        state.setSelectedNode(state.tree().find(selectedKey));

    QVERIFY(run(state, Save));
    QCOMPARE(readBytes(state.menuFile()), written);
    QCOMPARE(state.functionText(), field);
    QCOMPARE(state.currentNode(), state.tree().find(currentKey));
}

void TestMenuCommands::exportStoresTheFieldOnlyForASelectedNode_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("commandLine");

    QTest::newRow("node selected") << true << QStringLiteral("Init") << QByteArray("MenueCmd:           DW Init\r\n");
    QTest::newRow("no node selected") << false << QString() << QByteArray("MenueCmd:           DW xxxxh\r\n");
}

void TestMenuCommands::exportStoresTheFieldOnlyForASelectedNode()
{
    QFETCH(bool, selected);
    QFETCH(QString, function);
    QFETCH(QByteArray, commandLine);
    ScratchState editor;
    EditorState &state = editor.state;
    MenuNode *start = state.tree().first();
    state.selectNode(start);
    state.setFunctionText(QStringLiteral("Init"));
    if (selected)
        state.setSelectedNode(start);

    QVERIFY(run(state, Export));

    QCOMPARE(functionTextOf(start), function);
    QVERIFY(readBytes(asmFileName(state.menuFile())).contains(commandLine));
}

// The fuzzer's committed seeds pick commands by these ids: a renamed id would change what
// they do without a word.
void TestMenuCommands::idsStayAsGiven_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    const std::pair<const char *, int> given[] = {
        {"insert", Insert},
        {"append", Append},
        {"delete", Delete},
        {"indent", Indent},
        {"outdent", Outdent},
        {"load", Load},
        {"save", Save},
        {"export", Export},
        {"expandAll", ExpandAll},
        {"collapseAll", CollapseAll},
        {"preview", Preview},
        {"entryAfter", EntryAfter},
        {"moveUp", MoveUp},
        {"moveDown", MoveDown},
        {"cut", Cut},
        {"copy", Copy},
        {"pasteAfter", PasteAfter},
        {"pasteInto", PasteInto},
        {"duplicate", Duplicate},
        {"undo", Undo},
        {"redo", Redo},
        {"find", Find},
        {"replace", Replace},
    };
    for (const auto &[id, index] : given)
        QTest::newRow(id) << QString::fromLatin1(id) << index;
}

void TestMenuCommands::idsStayAsGiven()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    const Command *command = find(QLatin1StringView(id.toLatin1()));
    QVERIFY(command);
    QCOMPARE(command->index, index);
}

// Every item but a separator has an id of its own, which the fuzzer's dictionary holds as the
// fuzzer reads it: the step byte 1, a length byte, the id.
void TestMenuCommands::everyItemHasAnIdTheFuzzerKnows()
{
    QFile dictionary(QStringLiteral(FUZZ_DICTIONARY));
    QVERIFY(dictionary.open(QIODevice::ReadOnly));
    const QByteArray entries = dictionary.readAll();
    QSet<QByteArray> ids;
    for (const Command &command : commands()) {
        QCOMPARE(command.id == nullptr, command.isSeparator());
        if (!command.id)
            continue;
        const QByteArray id(command.id);
        QVERIFY2(!ids.contains(id), command.id);
        ids.insert(id);
        QVERIFY(id.size() < 32);
        const QByteArray entry = id + "=\"\\x01\\x" + QByteArray::number(id.size(), 16).rightJustified(2, '0') + id
                                 + '"';
        QVERIFY2(entries.contains(entry), entry.constData());
    }
}

QTEST_GUILESS_MAIN(TestMenuCommands)
#include "tst_menucommands.moc"
