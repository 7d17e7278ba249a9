#include "asmexport.h"
#include "findings.h"
#include "menufile.h"
#include "editorstate.h"
#include "menutree.h"
#include "nodetag.h"
#include "menucommands.h"
#include "testfiles.h"
#include "treetext.h"
#include "edithistory.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Wide enough for the worked example, whose longest text, "Spannung", takes 8, and for "Eintrag
// 00" with 10. "Spannung messen" and "Eintrag 00 lang", both 15, go beyond it.
constexpr int displayWidth = 12;

// Each node's findings as "key: Fehler|Warnung: message", in pre-order.
QStringList listed(const MenuTree &tree, const std::function<std::vector<NodeFinding>(const MenuNode *)> &of)
{
    // The order of the lines is the order of the tree walk, and a node without findings adds no
    // line. Two lists are therefore equal only if the same nodes carry the same findings in the
    // same order.
    QStringList lines;
    tree.forEachNode([&](MenuNode *node) {
        for (const NodeFinding &finding : of(node))
            lines.append(QStringLiteral("%1: %2: %3")
                             .arg(node->keyView(),
                                  finding.severity == NodeFinding::Severity::Error ? QStringLiteral("Fehler")
                                                                                   : QStringLiteral("Warnung"),
                                  finding.message));
    });
    return lines;
}

// The findings of the whole tree, each level list checked afresh.
QStringList fullCheck(const MenuTree &tree, int width)
{
    // The top level counts as a menu even in an empty tree, hence the start at 1; a node with
    // children adds one. The worked example gives 1 + Start + Messen = 3. The count has to be
    // complete before the first checkLevel call, which takes it as an argument.
    int menus = 1;
    tree.forEachNode([&](MenuNode *node) { menus += node->childCount() > 0; });
    std::unordered_map<const MenuNode *, std::vector<NodeFinding>> all;
    // Checks the siblings that start at the given node and files the results by node. The
    // assignment replaces what is there, so it relies on a node getting its entry from one level
    // list only.
    const auto addLevel = [&](const MenuNode *first) {
        for (LevelFindings::Entry &entry : checkLevel(tree, first, width, menus).entries)
            all[entry.node] = std::move(entry.findings);
    };
    // The top level has no parent node to reach it by, so it is added here; the walk below adds
    // the child level of each node that has one.
    if (!tree.isEmpty())
        addLevel(tree.first());
    tree.forEachNode([&](MenuNode *node) {
        if (node->child())
            addLevel(node->child());
    });
    // A node without an entry gets an empty list from operator[], which yields no line.
    return listed(tree, [&](const MenuNode *node) { return all[node]; });
}

// Counts the lines whose second colon-separated field is the severity. Only that field is
// compared, so a message that contains a colon or the word "Fehler" itself does not change the
// count.
int severityCount(const QStringList &lines, const QString &severity)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QString &line) { return line.section(u':', 1, 1).trimmed() == severity; }));
}

void compareWithFullCheck(const MenuTree &tree, const Findings &findings)
{
    const QStringList full = fullCheck(tree, findings.displayWidth());
    QCOMPARE(listed(tree, [&](const MenuNode *node) { return findings.findingsOf(node); }), full);
    QCOMPARE(findings.errorCount(), severityCount(full, QStringLiteral("Fehler")));
    QCOMPARE(findings.warningCount(), severityCount(full, QStringLiteral("Warnung")));
    tree.forEachNode([&](MenuNode *node) { QCOMPARE(findings.hasFindings(node), !findings.findingsOf(node).empty()); });
    // What each node hides below it is the sum of its descendants' own findings.
    tree.forEachNode([&](MenuNode *node) {
        int errors = 0;
        int warnings = 0;
        for (const MenuNode *below = node->child(); below; below = below->nextInPreOrderWithin(node)) {
            errors += findings.errorsOf(below);
            warnings += findings.warningsOf(below);
        }
        QCOMPARE(findings.errorsBelow(node), errors);
        QCOMPARE(findings.warningsBelow(node), warnings);
    });
}

// Menu 0 is [Start, Ende], menu 1 [Messen, Info], menu 2 [Spannung, Strom]: three menus.
const QStringList workedExample{
    QStringLiteral("Start"),
    QStringLiteral("  Messen"),
    QStringLiteral("    Spannung |MessU"),
    QStringLiteral("    Strom :I | MessI "),
    QStringLiteral("  Info |ShowInfo"),
    QStringLiteral("Ende |Off"),
};

} // namespace

class TestFindings : public QObject
{
    Q_OBJECT

private slots:
    void followsEdits_data();
    void followsEdits();
    void followsEditHistory_data();
    void followsEditHistory();
    void stepsThroughFindings();
    void countsText_data();
    void countsText();
    void typedFunctionTextIsChecked_data();
    void typedFunctionTextIsChecked();
    void belowText();
    void namesInALongMenuFollowEdits_data();
    void namesInALongMenuFollowEdits();
    void tooManySubmenusWhereTheExportRefuses();
    void countsAsTheMessagesDo_data();
    void countsAsTheMessagesDo();
};

void TestFindings::followsEdits_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");

    // Keys: .1 Start, .2 Messen, .3 Spannung, .4 Strom, .5 Info, .6 Ende.
    QTest::newRow("worked example unchanged") << workedExample << "none"
                                              << ""
                                              << "" << 0 << 0;
    QTest::newRow("rename wider than the display") << workedExample << "rename"
                                                   << ".3"
                                                   << "Spannung messen" << 0 << 1;
    QTest::newRow("rename with the byte 0") << workedExample << "rename"
                                            << ".5"
                                            << "In', 00h, 'fo" << 1 << 0;
    QTest::newRow("rename to a character without a byte") << workedExample << "rename"
                                                          << ".6" << u"Ende ☃"_qs << 1 << 0;
    QTest::newRow("rename the opener of a menu") << workedExample << "rename"
                                                 << ".2"
                                                 << "Messen :M" << 0 << 0;
    QTest::newRow("function text emptied") << workedExample << "function"
                                           << ".5"
                                           << "" << 0 << 1;
    QTest::newRow("function text of blanks") << workedExample << "function"
                                             << ".5"
                                             << " \t " << 0 << 1;
    QTest::newRow("function text with a comma") << workedExample << "function"
                                                << ".5"
                                                << "a, b" << 1 << 0;
    QTest::newRow("routine equal to the number of menus") << workedExample << "function"
                                                          << ".6"
                                                          << "0003h" << 1 << 0;
    QTest::newRow("routine above the number of menus") << workedExample << "function"
                                                       << ".6"
                                                       << "4" << 0 << 0;
    // A routine's entry that becomes a submenu keeps a function text the export drops.
    QTest::newRow("insert turns a routine into a submenu") << workedExample << "insert"
                                                           << ".5"
                                                           << "Version" << 0 << 2;
    QTest::newRow("insert makes a routine a menu")
        << (QStringList(workedExample) << QStringLiteral("Vier |0004h")) << "insert"
        << ".6"
        << "Neu" << 1 << 2;
    QTest::newRow("remove makes a menu a routine again")
        << (QStringList(workedExample) << QStringLiteral("Drei |3") << QStringLiteral("  Unter |Run")) << "remove"
        << ".8"
        << "" << 1 << 0;
    QTest::newRow("remove lowers the number of menus under a routine")
        << (QStringList(workedExample) << QStringLiteral("Drei") << QStringLiteral("  Unter |Run")
                                       << QStringLiteral("Fünf |0004h"))
        << "remove"
        << ".8"
        << "" << 0 << 1;
    QTest::newRow("remove a subtree with findings")
        << QStringList{u"Start"_qs, u"  Ein', 00h, 'Aus"_qs, u"  Leer"_qs, u"Ende |Off"_qs} << "remove"
        << ".1"
        << "" << 0 << 0;
    QTest::newRow("move a command node under another") << workedExample << "move"
                                                       << ".6"
                                                       << ".5" << 0 << 1;
    QTest::newRow("move the last child away makes a command node") << workedExample << "move"
                                                                   << ".5"
                                                                   << ".6" << 0 << 1;
    QTest::newRow("move makes a menu a routine of known value")
        << (QStringList(workedExample) << QStringLiteral("Vier |3") << QStringLiteral("  Unter |Run")) << "move"
        << ".8"
        << ".2" << 1 << 0;
    QTest::newRow("load a menu with findings")
        << workedExample << "load"
        << ""
        << u"1-Start|\r\n1.1-Info|   \r\n1.2-Zwei|a, b\r\n1.3-Drei|0002h\r\n1.4-Vier|Init ;x\r\n2-Ende', 00h, 'X|Off\r\n"_qs
        << 4 << 1;
    QTest::newRow("load an empty menu") << workedExample << "load"
                                        << ""
                                        << "" << 0 << 0;
    // The export writes every node's menu number, a tag change per run of siblings.
    QTest::newRow("export keeps the findings")
        << (QStringList(workedExample) << QStringLiteral("Leer") << QStringLiteral("Zwei |0002h")) << "export"
        << ""
        << "" << 1 << 1;
    QTest::newRow("narrower display") << workedExample << "width"
                                      << ""
                                      << "5" << 0 << 2;
    QTest::newRow("no display width") << (QStringList(workedExample) << QStringLiteral("Sehr langer Eintrag |Run"))
                                      << "width"
                                      << ""
                                      << "0" << 0 << 0;

    QStringList wide{u"Start"_qs};
    for (int i = 0; i < 23; ++i)
        wide.append(QStringLiteral("  Eintrag %1 |Run").arg(i, 2, 10, QChar(u'0')));
    QTest::newRow("rename makes a menu's text too long") << wide << "rename"
                                                         << ".2"
                                                         << "Eintrag 00 lang" << 1 << 1;
    QStringList many{u"Start"_qs};
    for (int i = 0; i < 255; ++i)
        many.append(QStringLiteral("  E |Run"));
    QTest::newRow("insert makes a menu of too many entries") << many << "insert"
                                                             << ".1"
                                                             << "E" << 2 << 1;
    QTest::newRow("remove from a menu of too many entries") << (QStringList(many) << u"  E |Run"_qs) << "remove"
                                                            << ".2"
                                                            << "" << 1 << 0;
    // The menu's finding belongs to the level list that .2 opens, which moves with it.
    QStringList nested{u"Start"_qs, u"  Mitte"_qs};
    for (int i = 0; i < 256; ++i)
        nested.append(QStringLiteral("    E |Run"));
    nested.append(u"Ende"_qs);
    nested.append(u"  Aus |Off"_qs);
    const QString ende = QStringLiteral(".%1").arg(nested.size() - 1);
    QTest::newRow("move a menu with a finding down a level") << nested << "move"
                                                             << ".2" << ende << 2 << 1;
    QTest::newRow("move a menu with a finding to the top level") << nested << "move"
                                                                 << ".2"
                                                                 << "" << 2 << 1;
}

void TestFindings::followsEdits()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, edit);
    QFETCH(QString, key);
    QFETCH(QString, argument);
    QFETCH(int, errors);
    QFETCH(int, warnings);

    MenuTree menu;
    // Watches the model's signals during the edit and reports a broken model contract as a test
    // failure.
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(menu, tree);
    // Built after the tree, so this first comparison covers the findings made by the constructor.
    // Those after the edit depend on the index following the tree's changes.
    Findings findings(menu, displayWidth);
    compareWithFullCheck(menu, findings);
    // A second index of the same tree keeps its records by the node's address.
    Findings second(menu, displayWidth);

    // Looked up before the edit. A removal or a load can end the node's life, so nothing after the
    // branches uses this pointer.
    MenuNode *node = key.isEmpty() ? nullptr : menu.find(key);
    QVERIFY(key.isEmpty() || node);
    if (edit == u"rename") {
        QVERIFY(menu.setData(menu.indexOf(node), argument));
    } else if (edit == u"function") {
        setFunctionTextOf(menu, node, argument);
    } else if (edit == u"insert") {
        QVERIFY(menu.addChildTo(node, u"neu", argument));
    } else if (edit == u"remove") {
        menu.remove(node);
    } else if (edit == u"move") {
        QVERIFY(menu.setParent(node, argument.isEmpty() ? nullptr : menu.find(argument)));
    } else if (edit == u"load") {
        // The file is decoded into a tree of its own and then handed over, so both indexes meet
        // the load as a change of the tree they already watch.
        MenuTree loaded;
        QString lastKey;
        QVERIFY(decodeMenuFile(argument.toLatin1(), loaded, lastKey));
        menu.takeNodesFrom(loaded);
    } else if (edit == u"export") {
        QByteArray bytes;
        QStringList walkFaults;
        QVERIFY(encodeAsmFile(menu, bytes, &walkFaults));
    } else if (edit == u"width") {
        // The width belongs to an index and not to the tree, so it has to be set on both.
        findings.setDisplayWidth(argument.toInt());
        second.setDisplayWidth(argument.toInt());
    } else {
        // Lets a misspelt edit name in a row fail instead of passing as a row without an edit.
        QCOMPARE(edit, u"none");
    }
    compareWithFullCheck(menu, findings);
    compareWithFullCheck(menu, second);
    // The full check gets its results from checkLevel, so it cannot show whether the rules
    // themselves are right. The fixed numbers pin those down.
    QCOMPARE(findings.errorCount(), errors);
    QCOMPARE(findings.warningCount(), warnings);
}

// A row names the node selected at the start and the commands run one after another from there.
void TestFindings::followsEditHistory_data()
{
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QString>("selected");

    using namespace MenuCommands;
    QTest::newRow("insert under a routine of value 3") << QList<int>{Insert, Indent} << ".6";
    QTest::newRow("delete and outdent") << QList<int>{Delete, Outdent} << ".3";
    QTest::newRow("indent twice") << QList<int>{Indent, Indent, Insert} << ".5";
    // Undo puts the subtree back with the index slots of its first stay, whose records the
    // index has given to other nodes since.
    QTest::newRow("delete a subtree, insert, undo") << QList<int>{Delete, Insert, Insert} << ".2";
    QTest::newRow("delete a subtree, laden, insert") << QList<int>{Delete, Load, Insert} << ".2";
}

// Runs a chain of commands, undoes it completely and redoes it, comparing after each single step
// so that a difference points to the step that caused it.
void TestFindings::followsEditHistory()
{
    QFETCH(QList<int>, commands);
    QFETCH(QString, selected);

    QTemporaryDir directory;
    EditorState state;
    // Where "laden" reads its menu file; the start-up's own tree gives way to the test's.
    state.startUp(directory.path());
    state.tree().clear();
    QAbstractItemModelTester tester(&state.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(state.tree(), QStringList(workedExample) << QStringLiteral("Drei |0003h"));
    TestFiles::writeBytes(state.menuFile(), "1-Neu|X\r\n1.1-Unten|0001h\r\n1.2-Zwei|a, b\r\n");
    // The seven lines carry the keys .1 to .7. The tree was filled without going through the
    // state, so the state's last key is set to match.
    state.setLastKey(QStringLiteral(".7"));
    EditHistory history(state);
    Findings findings(state.tree(), displayWidth);
    // "Drei |0003h" equals the number of menus, three, so the run starts with one error whose fate
    // depends on edits elsewhere in the tree.
    QCOMPARE(findings.errorCount(), 1);

    state.setSelectedNode(state.tree().find(selected));
    for (int command : commands) {
        QVERIFY(history.run(command));
        compareWithFullCheck(state.tree(), findings);
    }
    while (history.canUndo()) {
        history.undo();
        compareWithFullCheck(state.tree(), findings);
    }
    // With all commands undone the count must be that of the starting tree again.
    QCOMPARE(findings.errorCount(), 1);
    while (history.canRedo()) {
        history.redo();
        compareWithFullCheck(state.tree(), findings);
    }
}

// Two nodes carry findings: Strom, which has no function text, and Info, whose value 1 falls
// within the three menus. Stepping stops at both, wraps around at either end and takes a null node
// as a start from outside the tree.
void TestFindings::stepsThroughFindings()
{
    MenuTree menu;
    TreeText::build(menu, {u"Start"_qs, u"  Messen"_qs, u"    Spannung |MessU"_qs, u"    Strom"_qs, u"  Info |1"_qs,
                           u"Ende |Off"_qs});
    Findings findings(menu);
    MenuNode *strom = menu.find(u".4");
    MenuNode *info = menu.find(u".5");
    QCOMPARE(findings.nextWithFinding(nullptr), strom);
    QCOMPARE(findings.nextWithFinding(strom), info);
    QCOMPARE(findings.nextWithFinding(info), strom);
    QCOMPARE(findings.previousWithFinding(strom), info);
    // Ende has no finding itself; the search starts from its place in the tree.
    QCOMPARE(findings.previousWithFinding(menu.find(u".6")), info);
    QCOMPARE(findings.previousWithFinding(nullptr), info);

    // QSignalSpy keeps signal arguments as QVariant, so the pointer type is registered before the
    // spies are created.
    qRegisterMetaType<const MenuNode *>();
    QSignalSpy counts(&findings, &Findings::countsChanged);
    QSignalSpy nodes(&findings, &Findings::nodeChanged);
    setFunctionTextOf(menu, info, u"ShowInfo"_qs);
    // The edit takes away the only error, and the change of the totals is to be announced once.
    // For nodeChanged only the presence of Info is required, so signals for other nodes do not
    // matter.
    QCOMPARE(counts.count(), 1);
    QVERIFY(std::any_of(nodes.begin(), nodes.end(),
                        [&](const QVariantList &signal) { return signal.at(0).value<const MenuNode *>() == info; }));
    // With one finding left, the search wraps around to the node it started from; with none left
    // it returns null.
    QCOMPARE(findings.nextWithFinding(strom), strom);
    setFunctionTextOf(menu, strom, u"MessI"_qs);
    QCOMPARE(findings.nextWithFinding(strom), nullptr);
    QCOMPARE(findings.previousWithFinding(nullptr), nullptr);
}

// Covers the singular "1 Warnung" against the plural, which 0 takes too; "Fehler" is the same in
// both. In the last row the value 1 equals the single menu and "a,b" has a comma, giving two
// errors, while the two nodes without function text give the warnings.
void TestFindings::countsText_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << QStringList{u"Start |Run"_qs} << "0 Fehler, 0 Warnungen";
    QTest::newRow("one warning") << QStringList{u"Start"_qs} << "0 Fehler, 1 Warnung";
    QTest::newRow("errors and warnings") << QStringList{u"Start |1"_qs, u"Zwei |a,b"_qs, u"Drei"_qs, u"Vier"_qs}
                                         << "2 Fehler, 2 Warnungen";
}

void TestFindings::countsText()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, text);
    MenuTree menu;
    TreeText::build(menu, tree);
    const Findings findings(menu);
    QCOMPARE(findings.countsText(), text);
}

void TestFindings::typedFunctionTextIsChecked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");

    QTest::newRow("a comma") << ".5"
                             << "a, b" << 1 << 0;
    QTest::newRow("emptied") << ".6"
                             << "" << 0 << 1;
    QTest::newRow("a routine of the value of a menu") << ".6"
                                                      << "2" << 1 << 0;
    QTest::newRow("on a submenu node") << ".2"
                                       << "Messen" << 0 << 1;
    QTest::newRow("as stored") << ".5"
                               << "ShowInfo" << 0 << 0;
}

// A function text typed for a node is checked as if stored, the node keeping its own; another
// node typed for gives the first its own text back.
void TestFindings::typedFunctionTextIsChecked()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    MenuTree menu;
    TreeText::build(menu, workedExample);
    Findings findings(menu, displayWidth);
    MenuNode *node = menu.find(key);
    const QString own = functionTextOf(node);
    QSignalSpy changed(&findings, &Findings::nodeChanged);
    findings.setTypedFunctionText(node, typed);
    QCOMPARE(functionTextOf(node), own);
    QCOMPARE(findings.errorCount(), errors);
    QCOMPARE(findings.warningCount(), warnings);
    QCOMPARE(changed.isEmpty(), errors + warnings == 0);

    MenuTree stored;
    TreeText::build(stored, workedExample);
    setFunctionTextOf(stored, stored.find(key), typed);
    const Findings ofStored(stored, displayWidth);
    QCOMPARE(listed(menu, [&](const MenuNode *n) { return findings.findingsOf(n); }),
             listed(stored, [&](const MenuNode *n) { return ofStored.findingsOf(n); }));
    compareWithFullCheck(stored, ofStored);

    findings.setTypedFunctionText(menu.find(u".1"_qs), QString());
    QCOMPARE(findings.errorCount(), 0);
    QCOMPARE(findings.warningCount(), 0);
}

// A menu long enough that the index keeps what its entries show: after each edit an entry's name
// carries its outline number exactly while a sibling shows the same.
void TestFindings::namesInALongMenuFollowEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("namedRow");
    QTest::addColumn<bool>("ambiguous");

    // Rows 0 to 69 show "Punkt 1" to "Punkt 70", row 70 "Punkt 1" again.
    QTest::newRow("unchanged") << "none" << 0 << "" << 0 << true;
    QTest::newRow("rename to a sibling's text") << "rename" << 4 << "Punkt 9" << 8 << true;
    QTest::newRow("rename to what a sibling shows, written otherwise") << "rename" << 4 << "Punkt ', '9" << 8 << true;
    QTest::newRow("rename away from a shared text") << "rename" << 70 << "Punkt 71" << 0 << false;
    QTest::newRow("rename the annotation only") << "rename" << 70 << "Punkt 1 :alt" << 0 << true;
    QTest::newRow("insert a sibling with the same text") << "insert" << 0 << "Punkt 5" << 4 << true;
    QTest::newRow("remove the sibling with the same text") << "remove" << 70 << "" << 0 << false;
    QTest::newRow("move the sibling with the same text below") << "move" << 70 << "" << 0 << false;
}

void TestFindings::namesInALongMenuFollowEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, row);
    QFETCH(QString, argument);
    QFETCH(int, namedRow);
    QFETCH(bool, ambiguous);

    QStringList lines;
    for (int entry = 1; entry <= 70; ++entry)
        lines.append(QStringLiteral("Punkt %1").arg(entry));
    lines.append(QStringLiteral("Punkt 1"));
    MenuTree menu;
    TreeText::build(menu, lines);
    Findings findings(menu, displayWidth);
    // Every entry named once, so that the index keeps the menu before the edit.
    compareWithFullCheck(menu, findings);

    MenuNode *node = menu.topLevelAt(row);
    if (edit == u"rename") {
        QVERIFY(menu.setData(menu.indexOf(node), argument));
    } else if (edit == u"insert") {
        QVERIFY(menu.addChildTo(nullptr, u"neu", argument));
    } else if (edit == u"remove") {
        menu.remove(node);
    } else if (edit == u"move") {
        QVERIFY(menu.setParent(node, menu.topLevelAt(1)));
    } else {
        QCOMPARE(edit, u"none");
    }
    compareWithFullCheck(menu, findings);
    const std::vector<NodeFinding> named = findings.findingsOf(menu.topLevelAt(namedRow));
    QVERIFY(!named.empty());
    QCOMPARE(named.back().message.startsWith(QStringLiteral("Eintrag %1 ").arg(namedRow + 1)), ambiguous);
}

void TestFindings::belowText()
{
    MenuTree menu;
    TreeText::build(menu, {u"Start"_qs, u"  Messen"_qs, u"    Spannung |a, b"_qs, u"    Strom"_qs, u"    |x"_qs,
                           u"  Info |Show"_qs, u"Ende |Off"_qs});
    const Findings findings(menu, displayWidth);
    QCOMPARE(findings.belowText(menu.find(u".1"_qs)), u"1 Fehler, 2 Warnungen darunter"_qs);
    QCOMPARE(findings.belowText(menu.find(u".2"_qs)), u"1 Fehler, 2 Warnungen darunter"_qs);
    QCOMPARE(findings.belowText(menu.find(u".3"_qs)), QString());
    QCOMPARE(findings.belowText(menu.find(u".7"_qs)), QString());
}

// 32,767 submenus are one more than the menu numbers: the one entry the export refuses carries
// the error, and the nodes above it count it below them.
void TestFindings::tooManySubmenusWhereTheExportRefuses()
{
    // Three menus of 127 submenus of 127 submenus each: 48,771 submenus in menus the tables hold.
    QStringList lines;
    for (int top = 0; top < 3; ++top) {
        lines.append(u"T"_qs);
        for (int middle = 0; middle < 127; ++middle) {
            lines.append(u"  M"_qs);
            for (int low = 0; low < 127; ++low) {
                lines.append(u"    L"_qs);
                lines.append(u"      E |Run"_qs);
            }
        }
    }
    MenuTree menu;
    TreeText::build(menu, lines);
    Findings findings(menu);
    QCOMPARE(findings.errorCount(), 1);
    QByteArray bytes;
    const Outcome exported = encodeAsmFile(menu, bytes);
    QVERIFY(!exported);
    const MenuNode *refused = nullptr;
    menu.forEachNode([&](MenuNode *node) {
        if (findings.errorsOf(node) > 0) {
            QVERIFY(!refused);
            refused = node;
        }
    });
    QVERIFY(refused);
    QCOMPARE(findings.findingsOf(refused).front().message, exported.message());
    for (const MenuNode *above = refused->parent(); above; above = above->parent())
        QCOMPARE(findings.errorsBelow(above), 1);
    QCOMPARE(findings.errorsBelow(menu.first()), 0);
    // A rename leaves the refused entry where it is; a submenu fewer in front of it moves the
    // refusal to the submenu after it.
    QVERIFY(menu.setData(menu.indexOf(menu.first()), u"Neu"_qs));
    QCOMPARE(findings.errorsOf(refused), 1);
    menu.remove(menu.first()->child()->child()->child());
    QCOMPARE(findings.errorsOf(refused), 0);
    QCOMPARE(findings.errorCount(), 1);
    // With the third top-level menu gone, no entry is refused.
    menu.remove(menu.topLevelAt(2));
    QCOMPARE(findings.errorCount(), 0);
    menu.forEachNode([&](MenuNode *node) { QCOMPARE(findings.errorsBelow(node), 0); });
}

void TestFindings::countsAsTheMessagesDo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("submenu");
    QTest::addColumn<int>("width");

    const auto row = [](const char *name, const char16_t *text, const char16_t *function, bool submenu = false,
                        int width = displayWidth) {
        QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(function) << submenu << width;
    };
    row("plain", u"Messen", u"MessU");
    row("umlauts", u"Zähler", u"MessU");
    row("annotated", u"Strom :I", u"MessI");
    row("annotation of a character without a byte", u"Strom :\u0101", u"MessI");
    row("colon without a space", u"a:b", u"MessI");
    row("two annotations", u"a :b :c", u"MessI");
    row("annotation alone", u" :nur Notiz", u"MessI");
    row("empty", u"", u"MessI");
    row("too wide", u"Einstellungen der Anzeige", u"MessI");
    row("too wide, no width checked", u"Einstellungen der Anzeige", u"MessI", false, 0);
    row("apostrophe as a byte", u"Don', 27h, 't", u"MessU");
    row("apostrophe left open", u"a'b", u"MessU");
    row("tab", u"a\tb", u"MessU");
    row("control character", u"a\u0007", u"MessU");
    row("euro sign", u"5 \u20AC", u"MessU");
    row("character without a byte", u"\u0101", u"MessU");
    row("no routine", u"A", u"");
    row("blanks for a routine", u"A", u"   ");
    row("tab for a routine", u"A", u"\t");
    row("placeholder typed", u"A", u"xxxxh");
    row("spaces around the routine", u"A", u"  MessU  ");
    row("register", u"A", u"ax");
    row("macro", u"A", u"__FILE__");
    row("question mark alone", u"A", u"?");
    row("umlaut in the routine", u"A", u"Rück");
    row("routine of a known value", u"A", u"10000h");
    row("routine of the value of a menu", u"A", u"1");
    row("two operands", u"A", u"a, b");
    row("submenu", u"Messen", u"", true);
    row("submenu with a function", u"Messen", u"MessU", true);
    row("submenu with blanks for a function", u"Messen", u"  ", true);
    row("submenu with an apostrophe", u"a'b", u"MessU", true);
}

// The counts that the index keeps are those of the messages a node's findings show, whichever
// way an entry is counted.
void TestFindings::countsAsTheMessagesDo()
{
    QFETCH(QString, text);
    QFETCH(QString, function);
    QFETCH(bool, submenu);
    QFETCH(int, width);
    MenuTree tree;
    const QString startKey = nextKey(QStringLiteral("."));
    MenuNode *start = tree.addChildTo(nullptr, startKey, QStringLiteral("Start"));
    const QString key = nextKey(startKey);
    MenuNode *node = tree.addChildTo(start, key, text);
    QVERIFY(start && node);
    setFunctionTextOf(tree, node, function);
    if (submenu)
        QVERIFY(tree.addChildTo(node, nextKey(key), QStringLiteral("Unter")));

    const EntryCheck counted = checkEntry(tree, node, width, Detail::Counts);
    const EntryCheck shown = checkEntry(tree, node, width, Detail::Messages);
    const auto warnings = std::count_if(shown.findings.begin(), shown.findings.end(), [](const NodeFinding &finding) {
        return finding.severity == NodeFinding::Severity::Warning;
    });
    QCOMPARE(counted.errors, shown.errors);
    QCOMPARE(counted.warnings, shown.warnings);
    QCOMPARE(qsizetype(counted.errors + counted.warnings), qsizetype(shown.findings.size()));
    QCOMPARE(qsizetype(counted.warnings), qsizetype(warnings));
    QCOMPARE(counted.bytes, shown.bytes);
    QCOMPARE(counted.submenu, shown.submenu);
    QCOMPARE(counted.hasKnownWord, shown.hasKnownWord);
    QCOMPARE(counted.word, shown.word);

    // The check of a whole menu, which takes what it found counting an entry for its messages,
    // finds the same there; a routine's value is judged against the menus apart.
    if (counted.hasKnownWord)
        return;
    const auto messages = [](const std::vector<NodeFinding> &findings) {
        QStringList lines;
        for (const NodeFinding &finding : findings)
            lines.append(QString::number(int(finding.severity)) + u' ' + finding.message);
        return lines;
    };
    const LevelFindings level = checkLevel(tree, node, width, 2 + int(submenu));
    QCOMPARE(level.entries.size(), size_t(1));
    QCOMPARE(level.entries.front().node, node);
    QCOMPARE(messages(level.entries.front().findings), messages(shown.findings));
}

QTEST_GUILESS_MAIN(TestFindings)
#include "tst_findings.moc"
