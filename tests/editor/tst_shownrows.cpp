#include "shownrows.h"
#include "menutree.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include <utility>

namespace {

// Start(.1) A(.2) A1(.3) A2(.4) B(.5) Ende(.6) E1(.7)
const QStringList menu{u"Start"_qs, u"  A"_qs, u"    A1"_qs, u"    A2"_qs, u"  B"_qs, u"Ende"_qs, u"  E1"_qs};

// The rows as text lines: two spaces a level, "[+] " before a collapsed and "[-] " before
// an expanded node with children.
QStringList picture(const ShownRows &rows)
{
    QStringList lines;
    for (int row = 0; row < rows.count(); ++row) {
        const MenuNode *node = rows.nodeAt(row);
        QString mark;
        // The mark depends on the children alone: an expanded leaf is drawn like a collapsed one,
        // without a mark.
        if (node->child())
            mark = node->isExpanded() ? u"[-] "_qs : u"[+] "_qs;
        lines.append(QString(2 * node->level(), u' ') + mark + node->text());
    }
    return lines;
}

// A change of the tree: "expand .2", "collapse .2", "expand from .1" (the node and every
// node after it), "add .2 Neu" (a last child; "add top Neu" at the top level), "remove .2",
// "move .4 .5" (the node becomes the last child of the other; "move .4 top"),
// "move children .2 .6", "clear".
void change(MenuTree &tree, const QString &step, int &added)
{
    // The words are read with value(), which gives an empty string past the end, so a one-word
    // step such as "clear" can still be asked for its second word.
    const QStringList words = step.split(u' ');
    // Null stands for the top level. A key that is not found gives null too, but records a failure
    // first; qFail does not leave the test, so the caller has to ask for it after the step.
    const auto node = [&tree, &step](const QString &key) {
        MenuNode *found = key == u"top"_qs ? nullptr : tree.find(key);
        if (!found && key != u"top"_qs)
            QTest::qFail(qPrintable(u"no node "_qs + key + u" in "_qs + step), __FILE__, __LINE__);
        return found;
    };
    const QString verb = words.value(0);
    // The longer form has to be tested before the plain verb, otherwise "expand from .1" would
    // look for a node with the key "from". The same holds for "move children" and "move" below.
    if (verb == u"expand"_qs && words.value(1) == u"from"_qs)
        tree.setExpandedFrom(node(words.value(2)), true);
    else if (verb == u"expand"_qs || verb == u"collapse"_qs)
        tree.setExpanded(node(words.value(1)), verb == u"expand"_qs);
    else if (verb == u"add"_qs)
        QVERIFY(tree.addChildTo(node(words.value(1)), u"#%1"_qs.arg(++added), words.value(2)));
    else if (verb == u"remove"_qs)
        tree.remove(node(words.value(1)));
    else if (verb == u"move"_qs && words.value(1) == u"children"_qs)
        tree.moveChildren(node(words.value(2)), node(words.value(3)));
    else if (verb == u"move"_qs)
        QVERIFY(tree.setParent(node(words.value(1)), node(words.value(2))));
    else if (verb == u"clear"_qs)
        tree.clear();
    else
        QTest::qFail(qPrintable(u"unknown step "_qs + step), __FILE__, __LINE__);
}

} // namespace

class TestShownRows : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheTree_data();
    void rowsFollowTheTree();
    void eachChangeIsToldOnce();
    void movesAmongSiblingsKeepTheRowsARebuildGives_data();
    void movesAmongSiblingsKeepTheRowsARebuildGives();
    // Nodes added, removed, opened and closed insert and erase their own rows; the rows and the
    // deepest level are those a rebuild of the same tree gives, in the open, in closed and in
    // hidden parts, and after many changes unread.
    void additionsAndRemovalsKeepTheRowsARebuildGives_data();
    void additionsAndRemovalsKeepTheRowsARebuildGives();
};

void TestShownRows::rowsFollowTheTree_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");

    const QStringList expanded{u"[-] Start"_qs, u"  [-] A"_qs,  u"    A1"_qs, u"    A2"_qs,
                               u"  B"_qs,       u"[-] Ende"_qs, u"  E1"_qs};
    QTest::newRow("collapsed at first") << QStringList{} << QStringList{u"[+] Start"_qs, u"[+] Ende"_qs};
    QTest::newRow("expand a top-level node")
        << QStringList{u"expand .1"_qs} << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"[+] Ende"_qs};
    // A becomes expanded here, but its parent Start stays collapsed, so nothing new is visible.
    QTest::newRow("expand below a collapsed node shows nothing")
        << QStringList{u"expand .2"_qs} << QStringList{u"[+] Start"_qs, u"[+] Ende"_qs};
    QTest::newRow("expand from the first node") << QStringList{u"expand from .1"_qs} << expanded;
    QTest::newRow("collapse keeps the state below") << QStringList{u"expand from .1"_qs, u"collapse .1"_qs}
                                                    << QStringList{u"[+] Start"_qs, u"[-] Ende"_qs, u"  E1"_qs};
    QTest::newRow("collapse and expand again")
        << QStringList{u"expand from .1"_qs, u"collapse .1"_qs, u"expand .1"_qs} << expanded;
    QTest::newRow("collapse an inner node")
        << QStringList{u"expand from .1"_qs, u"collapse .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  B"_qs, u"[-] Ende"_qs, u"  E1"_qs};
    QTest::newRow("add into an expanded node")
        << QStringList{u"expand from .1"_qs, u"add .2 Neu"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs,   u"    A2"_qs,
                       u"    Neu"_qs,   u"  B"_qs,     u"[-] Ende"_qs, u"  E1"_qs};
    // The child gives the leaf B a mark, but gets no row of its own, since B itself was not
    // expanded.
    QTest::newRow("add into a collapsed node")
        << QStringList{u"expand .1"_qs, u"add .5 Neu"_qs}
        << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"  [+] B"_qs, u"[+] Ende"_qs};
    QTest::newRow("add at the top level") << QStringList{u"add top Neu"_qs, u"add top Noch"_qs}
                                          << QStringList{u"[+] Start"_qs, u"[+] Ende"_qs, u"Neu"_qs, u"Noch"_qs};
    QTest::newRow("add a child to a new node, expanded")
        << QStringList{u"add top Neu"_qs, u"add #1 Kind"_qs, u"expand #1"_qs}
        << QStringList{u"[+] Start"_qs, u"[+] Ende"_qs, u"[-] Neu"_qs, u"  Kind"_qs};
    QTest::newRow("remove an expanded subtree") << QStringList{u"expand from .1"_qs, u"remove .2"_qs}
                                                << QStringList{u"[-] Start"_qs, u"  B"_qs, u"[-] Ende"_qs, u"  E1"_qs};
    // Ende is still expanded when it loses E1, yet without children it must not keep its "[-]".
    QTest::newRow("remove the last child leaves no mark")
        << QStringList{u"expand from .1"_qs, u"remove .7"_qs}
        << QStringList{u"[-] Start"_qs, u"  [-] A"_qs, u"    A1"_qs, u"    A2"_qs, u"  B"_qs, u"Ende"_qs};
    QTest::newRow("remove the first node")
        << QStringList{u"expand from .1"_qs, u"remove .1"_qs} << QStringList{u"[-] Ende"_qs, u"  E1"_qs};
    // E1 was expanded while it was still a leaf, so A1 is visible below it at once and E1 gains
    // its mark.
    QTest::newRow("move into an expanded node") << QStringList{u"expand from .1"_qs, u"move .3 .7"_qs}
                                                << QStringList{u"[-] Start"_qs, u"  [-] A"_qs,  u"    A2"_qs, u"  B"_qs,
                                                               u"[-] Ende"_qs,  u"  [-] E1"_qs, u"    A1"_qs};
    // B still exists but loses its row, because its new parent A is collapsed.
    QTest::newRow("move into a collapsed node")
        << QStringList{u"expand .1"_qs, u"expand .6"_qs, u"move .5 .2"_qs}
        << QStringList{u"[-] Start"_qs, u"  [+] A"_qs, u"[-] Ende"_qs, u"  E1"_qs};
    QTest::newRow("move a subtree to the top level")
        << QStringList{u"expand from .1"_qs, u"move .2 top"_qs}
        << QStringList{u"[-] Start"_qs, u"  B"_qs, u"[-] Ende"_qs, u"  E1"_qs, u"[-] A"_qs, u"  A1"_qs, u"  A2"_qs};
    // E1 was hidden below the collapsed Ende; the move makes it visible and leaves Ende without a
    // mark.
    QTest::newRow("move a shown node out of a collapsed parent")
        << QStringList{u"move .7 top"_qs} << QStringList{u"[+] Start"_qs, u"Ende"_qs, u"E1"_qs};
    // A1 and A2 come after E1 in their old order, and A stays behind as a leaf.
    QTest::newRow("move children") << QStringList{u"expand from .1"_qs, u"move children .2 .6"_qs}
                                   << QStringList{u"[-] Start"_qs, u"  A"_qs,  u"  B"_qs, u"[-] Ende"_qs,
                                                  u"  E1"_qs,      u"  A1"_qs, u"  A2"_qs};
    QTest::newRow("clear") << QStringList{u"expand from .1"_qs, u"clear"_qs} << QStringList{};
    QTest::newRow("clear, then add") << QStringList{u"clear"_qs, u"add top Neu"_qs} << QStringList{u"Neu"_qs};
}

// The rows are read after every step, so each change must mark them out of date; every
// node's row is then compared with its place among the lines, shown or not.
void TestShownRows::rowsFollowTheTree()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    MenuTree tree;
    // Made before the tree is built, so that the model's signals are checked during the build as
    // well as during the steps.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(tree, menu);
    ShownRows rows;
    rows.setTree(&tree);
    // Reading the count here means that the first step, too, changes a tree whose rows were
    // already read.
    QCOMPARE(rows.count(), 2);
    // Added nodes get the keys #1, #2 and so on, counted over all steps of the row, so a later
    // step can name them, as "add #1 Kind" does.
    int added = 0;
    for (const QString &step : steps) {
        change(tree, step, added);
        // A failed check inside change leaves only change itself; without this the remaining steps
        // would run on a wrong tree.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!picture(rows).isEmpty() || tree.isEmpty());
    }
    QCOMPARE(picture(rows), shown);

    int deepest = 0;
    // Hidden nodes are visited as well; they must give row -1.
    tree.forEachNode([&](MenuNode *node) {
        const auto &nodes = rows.nodes();
        const auto place = std::find(nodes.begin(), nodes.end(), node);
        const int expected = place == nodes.end() ? -1 : int(place - nodes.begin());
        QCOMPARE(rows.rowOf(node), expected);
        // Rows looked at one by one first, as the view does with those on the screen.
        for (const auto &[from, count] : {std::pair{0, rows.count()}, {1, 2}, {rows.count() - 1, 5}, {-3, 4}})
            QCOMPARE(rows.rowOf(node, from, count), expected);
        QCOMPARE(ShownRows::isShown(node), expected >= 0);
        if (expected >= 0)
            deepest = std::max(deepest, node->level());
    });
    // Hidden levels do not count, and with no rows at all the answer is 0.
    QCOMPARE(rows.deepestLevel(), deepest);
    QCOMPARE(rows.rowOf(nullptr), -1);
    QCOMPARE(rows.nodeAt(-1), nullptr);
    QCOMPARE(rows.nodeAt(rows.count()), nullptr);
}

// The view lays itself out again on the call; a tree it no longer shows calls nothing.
void TestShownRows::eachChangeIsToldOnce()
{
    MenuTree tree;
    MenuTree other;
    TreeText::build(tree, menu);
    TreeText::build(other, menu);
    ShownRows rows;
    int told = 0;
    rows.setTree(&tree, [&told] { ++told; });
    // Start, A, B and Ende are visible afterwards.
    tree.setExpanded(tree.find(u".1"_qs), true);
    QCOMPARE(told, 1);
    QCOMPARE(rows.count(), 4);
    tree.remove(tree.find(u".5"_qs));
    QCOMPARE(told, 2);
    QCOMPARE(rows.count(), 3);

    // The other tree is still collapsed, hence two rows, and no function is handed over this time.
    rows.setTree(&other);
    QCOMPARE(rows.count(), 2);
    // A change of the first tree must neither raise the count of calls nor disturb the rows of the
    // other.
    tree.setExpanded(tree.find(u".2"_qs), true);
    QCOMPARE(told, 2);
    QCOMPARE(rows.count(), 2);
}

// A move among the children of one open parent rotates the rows it passes instead of a
// rebuild: after each of many random moves, opens and closes the rows are those a rebuild of
// the same tree gives.
void TestShownRows::movesAmongSiblingsKeepTheRowsARebuildGives_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Sixty nodes of up to five levels, each line at most one level below the one before.
QStringList randomMenu(QRandomGenerator &random)
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QString(2 * int(random.bounded(std::min(i, 4) + 1)) % 8, u' ') + u"N%1"_qs.arg(i));
    // Each line at most one level below the one before.
    int previous = -1;
    for (QString &line : lines) {
        const int level = std::min(int(line.indexOf(u'N')) / 2, previous + 1);
        line = QString(2 * level, u' ') + line.trimmed();
        previous = level;
    }
    return lines;
}

void TestShownRows::movesAmongSiblingsKeepTheRowsARebuildGives()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList lines = randomMenu(random);
    MenuTree tree;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(tree, lines);
    std::vector<MenuNode *> nodes;
    tree.forEachNode([&](MenuNode *node) { nodes.push_back(node); });
    ShownRows rows;
    rows.setTree(&tree);

    for (int step = 0; step < 400; ++step) {
        MenuNode *node = nodes[size_t(random.bounded(qsizetype(nodes.size())))];
        MenuNode *target = nodes[size_t(random.bounded(qsizetype(nodes.size())))];
        switch (random.bounded(6)) {
        case 0:
            tree.setExpanded(node, !node->isExpanded());
            break;
        case 1:
            tree.moveUp(node);
            break;
        case 2:
            tree.moveDown(node);
            break;
        case 3: {
            // Siblings of the node, before or after one of them.
            const MenuNode *parent = node->parent();
            const int count = parent ? parent->childCount() : tree.topLevelCount();
            MenuNode *sibling = parent ? parent->childAt(int(random.bounded(count)))
                                       : tree.topLevelAt(int(random.bounded(count)));
            const int span = int(random.bounded(count - node->row())) + 1;
            (void)tree.moveSiblings(node, span, sibling,
                                    random.bounded(2) ? MenuTree::Place::Before : MenuTree::Place::After);
            break;
        }
        default:
            (void)tree.move(node, target, MenuTree::Place(random.bounded(3)));
            break;
        }
        ShownRows rebuilt;
        rebuilt.setTree(&tree);
        QCOMPARE(rows.nodes(), rebuilt.nodes());
        QCOMPARE(rows.deepestLevel(), rebuilt.deepestLevel());
    }
}

void TestShownRows::additionsAndRemovalsKeepTheRowsARebuildGives_data()
{
    movesAmongSiblingsKeepTheRowsARebuildGives_data();
}

void TestShownRows::additionsAndRemovalsKeepTheRowsARebuildGives()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    MenuTree tree;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeText::build(tree, randomMenu(random));
    ShownRows rows;
    int told = 0;
    rows.setTree(&tree, [&told] { ++told; });
    const auto anyNode = [&] {
        std::vector<MenuNode *> nodes;
        tree.forEachNode([&](MenuNode *node) { nodes.push_back(node); });
        return nodes.empty() ? nullptr : nodes[size_t(random.bounded(qsizetype(nodes.size())))];
    };
    int added = 0;
    for (int step = 0; step < 400; ++step) {
        MenuNode *node = anyNode();
        const int toldBefore = told;
        // Nodes already so are no change to tell.
        bool mayTellNothing = false;
        // A removal may have taken the whole tree.
        switch (node ? random.bounded(6) : 1) {
        case 0:
            tree.setExpanded(node, !node->isExpanded());
            break;
        case 5:
            // Each node on its own, with no look at the rows between.
            tree.setExpandedFrom(node, random.bounded(2));
            mayTellNothing = true;
            break;
        case 1:
        case 2:
            QVERIFY(tree.addChildTo(random.bounded(8) ? node : nullptr, u"#%1"_qs.arg(++added), u"Neu"_qs));
            break;
        default:
            tree.remove(node);
            break;
        }
        QVERIFY(told > toldBefore || mayTellNothing);
        ShownRows rebuilt;
        rebuilt.setTree(&tree);
        QCOMPARE(rows.nodes(), rebuilt.nodes());
        QCOMPARE(rows.deepestLevel(), rebuilt.deepestLevel());
    }
}

QTEST_GUILESS_MAIN(TestShownRows)
#include "tst_shownrows.moc"
