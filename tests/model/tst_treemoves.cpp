#include "menuoutline.h"
#include "menutree.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TreeText::Keys;
using Place = MenuTree::Place;

Q_DECLARE_METATYPE(MenuOutline)

namespace {

//   [.1] A |a
//     [.2] A1
//       [.3] A11 |x
//     [.4] A2
//     [.5] A3 |y
//   [.6] B |b
//     [.7] B1
//   [.8] C
const QStringList fixture{u"A |a"_qs,    u"  A1"_qs, u"    A11 |x"_qs, u"  A2"_qs,
                          u"  A3 |y"_qs, u"B |b"_qs, u"  B1"_qs,       u"C"_qs};

// The tree with its keys and whole tags, which a compact line would not show apart from an
// empty function text.
QStringList picture(const MenuTree &tree)
{
    QStringList lines = TreeText::flatten(tree, Keys::Shown);
    int i = 0;
    tree.forEachNode([&](MenuNode *node) { lines[i++] += QStringLiteral(" {%1}").arg(node->tag()); });
    return lines;
}

// The operations of the table, by name.
bool runMove(MenuTree &tree, const QString &operation, MenuNode *node, int count, MenuNode *target)
{
    if (operation == u"before")
        return tree.moveSiblings(node, count, target, Place::Before);
    if (operation == u"after")
        return tree.moveSiblings(node, count, target, Place::After);
    if (operation == u"last child")
        return tree.moveSiblings(node, count, target, Place::LastChild);
    if (operation == u"up")
        return tree.moveUp(node);
    if (operation == u"down")
        return tree.moveDown(node);
    qFatal("unknown operation");
}

// Keys issued as the editor issues them, from a given last key on.
struct KeySource
{
    int next;
    QString operator()() { return u'.' + QString::number(next++); }
};

} // namespace

class TestTreeMoves : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void movesAndTheirUndo_data();
    void movesAndTheirUndo();
    void refusedMovesChangeNothing_data();
    void refusedMovesChangeNothing();
    void selectionFollowsTheMovedNode();
    void insertsAnOutlineWithFreshKeys_data();
    void insertsAnOutlineWithFreshKeys();
    void refusedInsertionChangesNothing_data();
    void refusedInsertionChangesNothing();
    void outlineOfSiblingsCopiesTextsAndTags();
    void addsAtAPlace_data();
    void addsAtAPlace();
    void veryDeepOutlineIsInsertedAndTakenBack();
    void aRunOfTagChangesIsTakenBackInOrder();
    void anInsertionCutShortLeavesNoKeyBehind();

private:
    std::unique_ptr<MenuTree> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestTreeMoves::init()
{
    tree = std::make_unique<MenuTree>();
    tester = std::make_unique<QAbstractItemModelTester>(tree.get(),
                                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(*tree, fixture);
}

void TestTreeMoves::cleanup()
{
    tester.reset();
    tree.reset();
}

void TestTreeMoves::movesAndTheirUndo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("targetKey");
    // Empty: the tree stays as it is, and no change is recorded.
    QTest::addColumn<QStringList>("expected");

    const QStringList unchanged;
    QTest::newRow("up among siblings") << u"up"_qs << u".4"_qs << 1 << QString()
                                       << QStringList{u"[.1] A |a"_qs,       u"  [.4] A2"_qs,    u"  [.2] A1"_qs,
                                                      u"    [.3] A11 |x"_qs, u"  [.5] A3 |y"_qs, u"[.6] B |b"_qs,
                                                      u"  [.7] B1"_qs,       u"[.8] C"_qs};
    QTest::newRow("up at the start of the list") << u"up"_qs << u".2"_qs << 1 << QString() << unchanged;
    QTest::newRow("down with the subtree")
        << u"down"_qs << u".1"_qs << 1 << QString()
        << QStringList{u"[.6] B |b"_qs,       u"  [.7] B1"_qs, u"[.1] A |a"_qs,    u"  [.2] A1"_qs,
                       u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs, u"[.8] C"_qs};
    QTest::newRow("down at the end of the list") << u"down"_qs << u".8"_qs << 1 << QString() << unchanged;
    QTest::newRow("down of an only child") << u"down"_qs << u".3"_qs << 1 << QString() << unchanged;
    QTest::newRow("before a node of another level")
        << u"before"_qs << u".8"_qs << 1 << u".3"_qs
        << QStringList{u"[.1] A |a"_qs, u"  [.2] A1"_qs,    u"    [.8] C"_qs, u"    [.3] A11 |x"_qs,
                       u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs, u"[.6] B |b"_qs,  u"  [.7] B1"_qs};
    QTest::newRow("after a later sibling")
        << u"after"_qs << u".1"_qs << 1 << u".8"_qs
        << QStringList{u"[.6] B |b"_qs, u"  [.7] B1"_qs,       u"[.8] C"_qs,    u"[.1] A |a"_qs,
                       u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs};
    QTest::newRow("before an earlier sibling")
        << u"before"_qs << u".5"_qs << 1 << u".2"_qs
        << QStringList{u"[.1] A |a"_qs, u"  [.5] A3 |y"_qs, u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs,
                       u"  [.4] A2"_qs, u"[.6] B |b"_qs,    u"  [.7] B1"_qs, u"[.8] C"_qs};
    QTest::newRow("after its previous sibling") << u"after"_qs << u".4"_qs << 1 << u".2"_qs << unchanged;
    QTest::newRow("before its next sibling") << u"before"_qs << u".4"_qs << 1 << u".5"_qs << unchanged;
    QTest::newRow("last child of a leaf")
        << u"last child"_qs << u".1"_qs << 1 << u".8"_qs
        << QStringList{u"[.6] B |b"_qs,   u"  [.7] B1"_qs,         u"[.8] C"_qs,      u"  [.1] A |a"_qs,
                       u"    [.2] A1"_qs, u"      [.3] A11 |x"_qs, u"    [.4] A2"_qs, u"    [.5] A3 |y"_qs};
    QTest::newRow("last child of its own parent")
        << u"last child"_qs << u".2"_qs << 1 << u".1"_qs
        << QStringList{u"[.1] A |a"_qs,       u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs, u"  [.2] A1"_qs,
                       u"    [.3] A11 |x"_qs, u"[.6] B |b"_qs, u"  [.7] B1"_qs,    u"[.8] C"_qs};
    QTest::newRow("last top-level node") << u"last child"_qs << u".3"_qs << 1 << QString()
                                         << QStringList{u"[.1] A |a"_qs,    u"  [.2] A1"_qs,  u"  [.4] A2"_qs,
                                                        u"  [.5] A3 |y"_qs, u"[.6] B |b"_qs,  u"  [.7] B1"_qs,
                                                        u"[.8] C"_qs,       u"[.3] A11 |x"_qs};
    QTest::newRow("already the last top-level node") << u"last child"_qs << u".8"_qs << 1 << QString() << unchanged;
    QTest::newRow("a range after a node below it")
        << u"after"_qs << u".2"_qs << 2 << u".7"_qs
        << QStringList{u"[.1] A |a"_qs, u"  [.5] A3 |y"_qs,    u"[.6] B |b"_qs, u"  [.7] B1"_qs,
                       u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs, u"[.8] C"_qs};
    QTest::newRow("a range to the front of its list")
        << u"before"_qs << u".6"_qs << 2 << u".1"_qs
        << QStringList{u"[.6] B |b"_qs, u"  [.7] B1"_qs,       u"[.8] C"_qs,    u"[.1] A |a"_qs,
                       u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs};
    QTest::newRow("a range to the end of its list")
        << u"last child"_qs << u".2"_qs << 2 << u".1"_qs
        << QStringList{u"[.1] A |a"_qs, u"  [.5] A3 |y"_qs, u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs,
                       u"  [.4] A2"_qs, u"[.6] B |b"_qs,    u"  [.7] B1"_qs, u"[.8] C"_qs};
}

// Each move is one recorded change that undo takes back and redo makes again, on the same
// nodes, with their keys and tags; a move that leaves everything in place records nothing.
void TestTreeMoves::movesAndTheirUndo()
{
    QFETCH(QString, operation);
    QFETCH(QString, nodeKey);
    QFETCH(int, count);
    QFETCH(QString, targetKey);
    QFETCH(QStringList, expected);

    const QStringList before = picture(*tree);
    MenuNode *node = tree->find(nodeKey);
    TreeChanges changes;
    tree->setRecorder(&changes);
    const bool moved = runMove(*tree, operation, node, count, targetKey.isEmpty() ? nullptr : tree->find(targetKey));
    tree->setRecorder(nullptr);

    if (expected.isEmpty()) {
        QCOMPARE(picture(*tree), before);
        QVERIFY(changes.isEmpty());
        QCOMPARE(moved, operation != u"up" && operation != u"down");
        return;
    }
    QVERIFY(moved);
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), expected);
    const QStringList after = picture(*tree);
    tree->forEachNode([&](MenuNode *each) {
        QCOMPARE(tree->indexOf(each).row(), each->row());
        QCOMPARE(tree->find(each->keyView()), each);
    });
    QCOMPARE(changes.restoredNode(), count == 1 ? node : nullptr);
    changes.undo(*tree);
    QCOMPARE(picture(*tree), before);
    changes.redo(*tree);
    QCOMPARE(picture(*tree), after);
    QCOMPARE(tree->find(nodeKey), node);
}

void TestTreeMoves::refusedMovesChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("targetKey");

    QTest::newRow("last child of itself") << u"last child"_qs << u".1"_qs << 1 << u".1"_qs;
    QTest::newRow("before itself") << u"before"_qs << u".4"_qs << 1 << u".4"_qs;
    QTest::newRow("after itself") << u"after"_qs << u".4"_qs << 1 << u".4"_qs;
    QTest::newRow("into its own subtree") << u"last child"_qs << u".1"_qs << 1 << u".3"_qs;
    QTest::newRow("before a node of its subtree") << u"before"_qs << u".1"_qs << 1 << u".2"_qs;
    QTest::newRow("after a node of its subtree") << u"after"_qs << u".1"_qs << 1 << u".5"_qs;
    QTest::newRow("a range into one of its nodes") << u"last child"_qs << u".2"_qs << 2 << u".4"_qs;
    QTest::newRow("a range after a node below one of it") << u"after"_qs << u".1"_qs << 2 << u".7"_qs;
    QTest::newRow("a range beyond the list") << u"after"_qs << u".4"_qs << 3 << u".8"_qs;
    QTest::newRow("an empty range") << u"after"_qs << u".4"_qs << 0 << u".8"_qs;
    QTest::newRow("before no node") << u"before"_qs << u".4"_qs << 1 << QString();
    QTest::newRow("after no node") << u"after"_qs << u".4"_qs << 1 << QString();
}

void TestTreeMoves::refusedMovesChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, nodeKey);
    QFETCH(int, count);
    QFETCH(QString, targetKey);

    const QStringList before = picture(*tree);
    QSignalSpy moves(tree.get(), &QAbstractItemModel::rowsAboutToBeMoved);
    TreeChanges changes;
    tree->setRecorder(&changes);
    QVERIFY(
        !runMove(*tree, operation, tree->find(nodeKey), count, targetKey.isEmpty() ? nullptr : tree->find(targetKey)));
    tree->setRecorder(nullptr);
    QCOMPARE(picture(*tree), before);
    QVERIFY(changes.isEmpty());
    QCOMPARE(moves.count(), 0);
}

// A view's selection is a persistent index: a move, its undo and its redo keep it on the node.
void TestTreeMoves::selectionFollowsTheMovedNode()
{
    MenuNode *moved = tree->find(u".4"_qs);
    const QPersistentModelIndex selected(tree->indexOf(moved));
    TreeChanges changes;
    tree->setRecorder(&changes);
    QVERIFY(tree->move(moved, tree->find(u".7"_qs), Place::After));
    QVERIFY(tree->moveUp(moved));
    tree->setRecorder(nullptr);
    QCOMPARE(tree->nodeAt(selected), moved);
    QCOMPARE(selected.row(), 0);
    QCOMPARE(selected.parent(), tree->indexOf(tree->find(u".6"_qs)));
    changes.undo(*tree);
    QCOMPARE(tree->nodeAt(selected), moved);
    QCOMPARE(selected.row(), 1);
    QCOMPARE(selected.parent(), tree->indexOf(tree->find(u".1"_qs)));
    changes.redo(*tree);
    QCOMPARE(selected.row(), 0);
}

void TestTreeMoves::insertsAnOutlineWithFreshKeys_data()
{
    QTest::addColumn<QString>("targetKey");
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("expected");

    // Two subtrees: "P |p" with "P1 |q", and "Q" alone.
    QTest::newRow("after a node") << u".2"_qs << int(Place::After)
                                  << QStringList{u"[.1] A |a"_qs,   u"  [.2] A1"_qs,       u"    [.3] A11 |x"_qs,
                                                 u"  [.9] P |p"_qs, u"    [.10] P1 |q"_qs, u"  [.11] Q"_qs,
                                                 u"  [.4] A2"_qs,   u"  [.5] A3 |y"_qs,    u"[.6] B |b"_qs,
                                                 u"  [.7] B1"_qs,   u"[.8] C"_qs};
    QTest::newRow("before the first node")
        << u".1"_qs << int(Place::Before)
        << QStringList{u"[.9] P |p"_qs, u"  [.10] P1 |q"_qs,   u"[.11] Q"_qs,   u"[.1] A |a"_qs,
                       u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs, u"  [.5] A3 |y"_qs,
                       u"[.6] B |b"_qs, u"  [.7] B1"_qs,       u"[.8] C"_qs};
    QTest::newRow("as last children")
        << u".3"_qs << int(Place::LastChild)
        << QStringList{u"[.1] A |a"_qs,           u"  [.2] A1"_qs,     u"    [.3] A11 |x"_qs, u"      [.9] P |p"_qs,
                       u"        [.10] P1 |q"_qs, u"      [.11] Q"_qs, u"  [.4] A2"_qs,       u"  [.5] A3 |y"_qs,
                       u"[.6] B |b"_qs,           u"  [.7] B1"_qs,     u"[.8] C"_qs};
    QTest::newRow("at the end of the top level")
        << QString() << int(Place::LastChild)
        << QStringList{u"[.1] A |a"_qs,    u"  [.2] A1"_qs,     u"    [.3] A11 |x"_qs, u"  [.4] A2"_qs,
                       u"  [.5] A3 |y"_qs, u"[.6] B |b"_qs,     u"  [.7] B1"_qs,       u"[.8] C"_qs,
                       u"[.9] P |p"_qs,    u"  [.10] P1 |q"_qs, u"[.11] Q"_qs};
}

void TestTreeMoves::insertsAnOutlineWithFreshKeys()
{
    QFETCH(QString, targetKey);
    QFETCH(int, place);
    QFETCH(QStringList, expected);

    const MenuOutline outline{{{0, u"P"_qs, u"|p"_qs}, {1, u"P1"_qs, u"3|q"_qs}, {0, u"Q"_qs, QString()}}};
    const QStringList before = picture(*tree);
    QSignalSpy insertions(tree.get(), &QAbstractItemModel::rowsInserted);
    TreeChanges changes;
    tree->setRecorder(&changes);
    MenuNode *first = tree->insertOutline(outline, targetKey.isEmpty() ? nullptr : tree->find(targetKey), Place(place),
                                          KeySource{9});
    tree->setRecorder(nullptr);

    QVERIFY(first);
    QCOMPARE(first->key(), u".9"_qs);
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), expected);
    QCOMPARE(tree->find(u".10"_qs)->tag(), u"3|q"_qs);
    QCOMPARE(tree->nodeCount(), 11);
    QCOMPARE(insertions.count(), 1);
    const QStringList after = picture(*tree);
    changes.undo(*tree);
    QCOMPARE(picture(*tree), before);
    QVERIFY(!tree->find(u".10"_qs));
    changes.redo(*tree);
    QCOMPARE(picture(*tree), after);
    QCOMPARE(tree->find(u".9"_qs), first);
}

void TestTreeMoves::refusedInsertionChangesNothing_data()
{
    QTest::addColumn<MenuOutline>("outline");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("place");

    const MenuOutline three{{{0, u"P"_qs, QString()}, {1, u"P1"_qs, QString()}, {1, u"P2"_qs, QString()}}};
    QTest::newRow("the last key in use") << three << 6 << int(Place::After);
    QTest::newRow("the first key in use") << three << 8 << int(Place::After);
    QTest::newRow("an empty outline") << MenuOutline{} << 9 << int(Place::After);
    QTest::newRow("a jump of levels") << MenuOutline{{{0, u"P"_qs, QString()}, {2, u"P11"_qs, QString()}}} << 9
                                      << int(Place::After);
    QTest::newRow("starting below level 0") << MenuOutline{{{1, u"P"_qs, QString()}}} << 9 << int(Place::After);
    QTest::newRow("before no node") << three << 9 << int(Place::Before);
}

void TestTreeMoves::refusedInsertionChangesNothing()
{
    QFETCH(MenuOutline, outline);
    QFETCH(int, firstKey);
    QFETCH(int, place);

    const QStringList before = picture(*tree);
    TreeChanges changes;
    tree->setRecorder(&changes);
    QVERIFY(!tree->insertOutline(outline, Place(place) == Place::Before ? nullptr : tree->find(u".2"_qs), Place(place),
                                 KeySource{firstKey}));
    tree->setRecorder(nullptr);
    QCOMPARE(picture(*tree), before);
    QVERIFY(changes.isEmpty());
    QCOMPARE(tree->nodeCount(), 8);
    QVERIFY(!tree->find(u".9"_qs));
    for (int key = 1; key <= 8; ++key)
        QVERIFY(tree->contains(tree->find(u'.' + QString::number(key))));
}

// A copy of siblings, put back into the tree, repeats their texts, tags and shape exactly.
void TestTreeMoves::outlineOfSiblingsCopiesTextsAndTags()
{
    const MenuOutline outline = MenuOutline::of(tree->find(u".2"_qs), 3);
    QCOMPARE(outline.size(), 4);
    QCOMPARE(outline.headCount(), 3);
    QVERIFY(outline.isWellFormed());
    MenuTree copy;
    QVERIFY(copy.insertOutline(outline, nullptr, Place::LastChild, KeySource{1}));
    QCOMPARE(TreeText::flatten(copy), (QStringList{u"A1"_qs, u"  A11 |x"_qs, u"A2"_qs, u"A3 |y"_qs}));
    QCOMPARE(copy.find(u".2"_qs)->tag(), tree->find(u".3"_qs)->tag());

    const MenuOutline whole = MenuOutline::of(tree->first(), tree->topLevelCount());
    MenuTree again;
    QVERIFY(again.insertOutline(whole, nullptr, Place::LastChild, KeySource{1}));
    QCOMPARE(picture(again), picture(*tree));
    QCOMPARE(MenuOutline::of(tree->find(u".8"_qs), 5).size(), 1);
}

void TestTreeMoves::addsAtAPlace_data()
{
    QTest::addColumn<QString>("targetKey");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("parentKey");

    QTest::newRow("after a node") << u".2"_qs << int(Place::After) << 1 << u".1"_qs;
    QTest::newRow("after the last of its list") << u".5"_qs << int(Place::After) << 3 << u".1"_qs;
    QTest::newRow("before the first top-level node") << u".1"_qs << int(Place::Before) << 0 << QString();
    QTest::newRow("last child of a leaf") << u".8"_qs << int(Place::LastChild) << 0 << u".8"_qs;
    QTest::newRow("at the end of the top level") << QString() << int(Place::LastChild) << 3 << QString();
}

void TestTreeMoves::addsAtAPlace()
{
    QFETCH(QString, targetKey);
    QFETCH(int, place);
    QFETCH(int, row);
    QFETCH(QString, parentKey);

    MenuNode *added = tree->addAt(targetKey.isEmpty() ? nullptr : tree->find(targetKey), Place(place), u".9"_qs,
                                  u"leer"_qs);
    QVERIFY(added);
    QCOMPARE(added->row(), row);
    QCOMPARE(added->parent(), parentKey.isEmpty() ? nullptr : tree->find(parentKey));
    QCOMPARE(tree->find(u".9"_qs), added);
    QVERIFY(!tree->addAt(added, Place::After, u".9"_qs, u"leer"_qs));
    QVERIFY(!tree->addAt(nullptr, Place::After, u".10"_qs, u"leer"_qs));
    QCOMPARE(tree->nodeCount(), 9);
}

// A chain far deeper than any stack: inserted, taken back and destroyed without recursion.
void TestTreeMoves::veryDeepOutlineIsInsertedAndTakenBack()
{
    tester.reset();
    constexpr int depth = 100000;
    MenuOutline chain;
    for (int level = 0; level < depth; ++level)
        chain.entries.push_back({level, QString::number(level), u"|f"_qs});
    TreeChanges changes;
    tree->setRecorder(&changes);
    MenuNode *head = tree->insertOutline(chain, tree->find(u".8"_qs), Place::After, KeySource{9});
    tree->setRecorder(nullptr);
    QVERIFY(head);
    QCOMPARE(tree->nodeCount(), 8 + depth);
    const MenuOutline copied = MenuOutline::of(head);
    QCOMPARE(copied.size(), depth);
    QCOMPARE(copied.entries.back().level, depth - 1);
    changes.undo(*tree);
    QCOMPARE(tree->nodeCount(), 8);
    changes.redo(*tree);
    QCOMPARE(tree->find(u'.' + QString::number(8 + depth))->text(), QString::number(depth - 1));
    tree->remove(head);
    tree.reset();
}

// Tags changed one after the other, the same node's twice among them, are recorded as one run:
// undo gives back the first tags, redo the last, and the views hear of them in runs of siblings.
void TestTreeMoves::aRunOfTagChangesIsTakenBackInOrder()
{
    const QStringList before = picture(*tree);
    TreeChanges changes;
    tree->setRecorder(&changes);
    tree->setTag(tree->find(u".2"_qs), u"|eins"_qs);
    tree->setTag(tree->find(u".4"_qs), u"|zwei"_qs);
    tree->setTag(tree->find(u".2"_qs), u"7|drei"_qs);
    tree->setRecorder(nullptr);
    const QStringList after = picture(*tree);
    QCOMPARE(tree->find(u".2"_qs)->tag(), u"7|drei"_qs);
    QCOMPARE(changes.restoredNode(), nullptr);
    QSignalSpy announced(tree.get(), &QAbstractItemModel::dataChanged);
    changes.undo(*tree);
    QCOMPARE(picture(*tree), before);
    QCOMPARE(announced.count(), 1);
    changes.redo(*tree);
    QCOMPARE(picture(*tree), after);

    TreeChanges single;
    tree->setRecorder(&single);
    tree->setTag(tree->find(u".5"_qs), u"|vier"_qs);
    tree->setRecorder(nullptr);
    QCOMPARE(single.restoredNode(), tree->find(u".5"_qs));
}

// The memory may run out in the middle of a large paste: the keys of the nodes made so far
// must leave the index with them, or it would name freed nodes.
void TestTreeMoves::anInsertionCutShortLeavesNoKeyBehind()
{
    const QStringList before = picture(*tree);
    const MenuOutline outline{{{0, u"P"_qs, QString()}, {1, u"P1"_qs, QString()}, {1, u"P2"_qs, QString()}}};
    int issued = 0;
    const auto failingThird = [&issued] {
        if (++issued == 3)
            throw std::bad_alloc();
        return u".x"_qs + QString::number(issued);
    };
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc,
                             (void)tree->insertOutline(outline, nullptr, Place::LastChild, failingThird));
    QCOMPARE(picture(*tree), before);
    QCOMPARE(tree->nodeCount(), 8);
    QVERIFY(!tree->find(u".x1"_qs));
    QVERIFY(!tree->find(u".x2"_qs));
    QVERIFY(tree->addAt(nullptr, Place::LastChild, u".x1"_qs, u"wieder"_qs));
}

QTEST_GUILESS_MAIN(TestTreeMoves)
#include "tst_treemoves.moc"
