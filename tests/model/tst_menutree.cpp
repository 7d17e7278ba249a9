#include "menutree.h"
#include "nodeblocks.h"
#include "nodetag.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TreeText::Keys;

class TestMenuTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addsInOrder();
    void refusedAddChangesNothing_data();
    void refusedAddChangesNothing();
    void removeTakesTheSubtreeAndFreesItsKeys();
    void reparentMovesTheWholeSubtree_data();
    void reparentMovesTheWholeSubtree();
    void reparentIntoOwnSubtreeIsRefused();
    void navigation();
    void renameRefusesWhatTheMenuFileCannotHold_data();
    void renameRefusesWhatTheMenuFileCannotHold();
    void takeNodesFromReplacesEverything();
    void replacesTheStartOfATag_data();
    void replacesTheStartOfATag();
    void tagBatchAnnouncesEachRunOfSiblingsOnce();
    void tagBatchNamesTheRoleOfWhatItWrites();
    void tagsReadBackThroughEverySize_data();
    void tagsReadBackThroughEverySize();
    void expandedIsAnnounced();
    void veryDeepTreeIsWalkedAndDestroyed();
    void everyNodeGoesBack_data();
    void everyNodeGoesBack();

private:
    // Members are destroyed in reverse order, so the tester, which points to the tree, goes before
    // it. Keep them in this order.
    std::unique_ptr<MenuTree> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestMenuTree::init()
{
    // QtTest mode turns what the tester finds into failures of the running test, so a wrong signal
    // shows up even where a test does not look for it.
    tree = std::make_unique<MenuTree>();
    tester = std::make_unique<QAbstractItemModelTester>(tree.get(),
                                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestMenuTree::cleanup()
{
    // The tester goes first because it still refers to the tree. Some tests have reset one or both
    // already, and a second reset does nothing.
    tester.reset();
    tree.reset();
}

void TestMenuTree::addsInOrder()
{
    QVERIFY(tree->isEmpty());
    QCOMPARE(tree->first(), nullptr);
    // Two spaces make one level, and the keys follow the order of the lines whatever the depth:
    // "Kontrast" is the fourth line and gets .4, though it hangs below .3.
    TreeText::build(*tree, {u"Start"_qs, u"  Info |ShowInfo"_qs, u"  Einstellungen"_qs, u"    Kontrast"_qs, u"Ende"_qs});
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown),
             QStringList({u"[.1] Start"_qs, u"  [.2] Info |ShowInfo"_qs, u"  [.3] Einstellungen"_qs,
                          u"    [.4] Kontrast"_qs, u"[.5] Ende"_qs}));
    QCOMPARE(tree->first()->text(), u"Start"_qs);
    QCOMPARE(tree->nodeCount(), 5);
    QCOMPARE(tree->find(u".4"_qs)->parent(), tree->find(u".3"_qs));
    // The bar belongs to the tag. A line without a function leaves the tag wholly empty, without
    // even a bar.
    QVERIFY(tree->find(u".2"_qs)->tag() == u"|ShowInfo"_qs);
    QVERIFY(tree->find(u".5"_qs)->tag().isEmpty());
}

void TestMenuTree::refusedAddChangesNothing_data()
{
    QTest::addColumn<QString>("relativeKey");
    QTest::addColumn<QString>("key");

    QTest::newRow("top-level key in use") << QString() << u".1"_qs;
    QTest::newRow("child key in use") << u".1"_qs << u".2"_qs;
    // The tree holds .1 and .2, so .3 is free and the refusal can come only from the missing
    // parent.
    QTest::newRow("unknown relative") << u".9"_qs << u".3"_qs;
}

void TestMenuTree::refusedAddChangesNothing()
{
    QFETCH(QString, relativeKey);
    QFETCH(QString, key);

    TreeText::build(*tree, {u"Start"_qs, u"  Info"_qs});
    const QStringList before = TreeText::flatten(*tree, Keys::Shown);
    // Comparing the lines alone would miss a node that was inserted, announced and taken out
    // again.
    QSignalSpy inserted(tree.get(), &QAbstractItemModel::rowsInserted);

    const MenuNode *added = relativeKey.isEmpty() ? tree->addTopLevel(key, u"neu"_qs)
                                                  : tree->addChild(relativeKey, key, u"neu"_qs);
    QCOMPARE(added, nullptr);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), before);
}

void TestMenuTree::removeTakesTheSubtreeAndFreesItsKeys()
{
    TreeText::build(*tree, {u"Start"_qs, u"  Messen"_qs, u"    Spannung"_qs, u"  Info"_qs, u"Ende"_qs});
    // "Messen" takes "Spannung" (.3) along, so two of the five nodes go. "Info" moves up from row
    // 1 to row 0 but keeps its key, as keys do not follow the position.
    tree->remove(tree->find(u".2"_qs));
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), QStringList({u"[.1] Start"_qs, u"  [.4] Info"_qs, u"[.5] Ende"_qs}));
    QCOMPARE(tree->find(u".3"_qs), nullptr);
    QCOMPARE(tree->nodeCount(), 3);
    QCOMPARE(tree->find(u".4"_qs)->row(), 0);
    // The key of a node that went with its parent must be free again, not just that of the node
    // removed directly.
    QVERIFY(tree->addChild(u".1"_qs, u".3"_qs, u"wieder"_qs));

    // This takes "Info" and the newly added .3 along, leaving "Ende" as the first node.
    tree->remove(tree->first());
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), QStringList({u"[.5] Ende"_qs}));
    QCOMPARE(tree->first()->key(), u".5"_qs);
    tree->clear();
    QVERIFY(tree->isEmpty());
    QCOMPARE(tree->nodeCount(), 0);
}

// The rows start from A (.1) with A1 (.2), A11 (.3) and A2 (.4), then B (.5) with B1 (.6). A moved
// node becomes the last child of its new parent and keeps its key, as does its subtree.
void TestMenuTree::reparentMovesTheWholeSubtree_data()
{
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<QString>("newParentKey");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("to the previous sibling") << u".5"_qs << u".1"_qs
                                             << QStringList({u"[.1] A"_qs, u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs,
                                                             u"  [.4] A2"_qs, u"  [.5] B |b"_qs, u"    [.6] B1"_qs});
    QTest::newRow("to the grandparent") << u".3"_qs << u".1"_qs
                                        << QStringList({u"[.1] A"_qs, u"  [.2] A1"_qs, u"  [.4] A2"_qs,
                                                        u"  [.3] A11 |x"_qs, u"[.5] B |b"_qs, u"  [.6] B1"_qs});
    // The parent stays the same here, yet the node still has to move behind its sibling .4.
    QTest::newRow("first child to the end of its own parent")
        << u".2"_qs << u".1"_qs
        << QStringList({u"[.1] A"_qs, u"  [.4] A2"_qs, u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs, u"[.5] B |b"_qs,
                        u"  [.6] B1"_qs});
    // Node .4 is the last child of .1 already, so the call must report success and change nothing.
    // Qt's beginMoveRows refuses to move a row to its own place, so this case cannot go through it
    // as an ordinary move.
    QTest::newRow("last child stays") << u".4"_qs << u".1"_qs
                                      << QStringList({u"[.1] A"_qs, u"  [.2] A1"_qs, u"    [.3] A11 |x"_qs,
                                                      u"  [.4] A2"_qs, u"[.5] B |b"_qs, u"  [.6] B1"_qs});
    // Taking A away moves B from row 1 to row 0, and B is the parent of the target: the target's
    // own position shifts during the move.
    QTest::newRow("across top-level nodes")
        << u".1"_qs << u".6"_qs
        << QStringList({u"[.5] B |b"_qs, u"  [.6] B1"_qs, u"    [.1] A"_qs, u"      [.2] A1"_qs,
                        u"        [.3] A11 |x"_qs, u"      [.4] A2"_qs});
}

void TestMenuTree::reparentMovesTheWholeSubtree()
{
    QFETCH(QString, nodeKey);
    QFETCH(QString, newParentKey);
    QFETCH(QStringList, expected);

    TreeText::build(*tree, {u"A"_qs, u"  A1"_qs, u"    A11 |x"_qs, u"  A2"_qs, u"B |b"_qs, u"  B1"_qs});
    QVERIFY(tree->setParent(tree->find(nodeKey), tree->find(newParentKey)));
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), expected);
    for (const QString &line : expected) {
        // The line "  [.5] B |b" is trimmed, loses its opening bracket and is cut at the first
        // closing one, which leaves ".5".
        const QString key = line.trimmed().sliced(1).section(u']', 0, 0);
        const MenuNode *node = tree->find(key);
        QVERIFY2(node, qPrintable(key));
        // A move shifts the rows of the siblings left behind, so the row is checked for the nodes
        // that stayed as well, and the index must lead back to the same node.
        QCOMPARE(tree->indexOf(node).row(), node->row());
        QCOMPARE(tree->nodeAt(tree->indexOf(node)), node);
    }
}

void TestMenuTree::reparentIntoOwnSubtreeIsRefused()
{
    TreeText::build(*tree, {u"A"_qs, u"  A1"_qs, u"    A11"_qs});
    const QStringList before = TreeText::flatten(*tree, Keys::Shown);
    // Node .3 is a grandchild of .1. Hanging .1 below it would make a ring cut off from the top
    // level. The next line takes the shortest such ring, a node below itself.
    QVERIFY(!tree->setParent(tree->find(u".1"_qs), tree->find(u".3"_qs)));
    QVERIFY(!tree->setParent(tree->find(u".2"_qs), tree->find(u".2"_qs)));
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown), before);
}

void TestMenuTree::navigation()
{
    TreeText::build(*tree, {u"A"_qs, u"  A1"_qs, u"  A2"_qs, u"  A3"_qs, u"B"_qs});
    const MenuNode *a = tree->find(u".1"_qs);
    const MenuNode *a2 = tree->find(u".3"_qs);
    QCOMPARE(a->child()->key(), u".2"_qs);
    QCOMPARE(a2->previous()->key(), u".2"_qs);
    QCOMPARE(a2->next()->key(), u".4"_qs);
    // The row of siblings ends with A3. It does not run on to B, which comes next in the walk but
    // belongs to another level.
    QCOMPARE(a2->next()->next(), nullptr);
    QCOMPARE(a->child()->previous(), nullptr);
    QCOMPARE(a->next()->key(), u".5"_qs);
    QCOMPARE(a->next()->previous(), a);
    QCOMPARE(a->parent(), nullptr);
    QCOMPARE(a2->parent(), a);
    QCOMPARE(a2->level(), 1);
    QVERIFY(a->isAncestorOf(a2));
    QVERIFY(!a2->isAncestorOf(a));
}

void TestMenuTree::renameRefusesWhatTheMenuFileCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    // Colons, dots and something that looks like a key are ordinary characters in a text. The bar
    // and line breaks are refused.
    QTest::newRow("plain") << u"Licht :.1.2"_qs << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("bar") << u"a|b"_qs << false;
    QTest::newRow("line feed") << u"a\nb"_qs << false;
    QTest::newRow("carriage return") << u"a\rb"_qs << false;
}

void TestMenuTree::renameRefusesWhatTheMenuFileCannotHold()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    MenuNode *node = tree->addTopLevel(u".1"_qs, u"Start"_qs);
    QSignalSpy changed(tree.get(), &QAbstractItemModel::dataChanged);
    QCOMPARE(tree->setData(tree->indexOf(node), text), accepted);
    QCOMPARE(node->text(), accepted ? text : u"Start"_qs);
    // A refused text must not be announced either. The accepted texts all differ from "Start", so
    // each of them gives exactly one signal.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
}

void TestMenuTree::takeNodesFromReplacesEverything()
{
    TreeText::build(*tree, {u"Alt"_qs, u"  Kind"_qs});
    MenuTree scratch;
    TreeText::build(scratch, {u"Neu"_qs, u"  Eins |f"_qs, u"Zwei"_qs});
    // Points to the old child. A reset must invalidate it, or a view would keep an index to a node
    // that is gone.
    QPersistentModelIndex old = tree->indexOf(tree->find(u".2"_qs));
    QSignalSpy reset(tree.get(), &QAbstractItemModel::modelReset);

    tree->takeNodesFrom(scratch);
    QCOMPARE(reset.count(), 1);
    QVERIFY(!old.isValid());
    QCOMPARE(TreeText::flatten(*tree, Keys::Shown),
             QStringList({u"[.1] Neu"_qs, u"  [.2] Eins |f"_qs, u"[.3] Zwei"_qs}));
    QVERIFY(scratch.isEmpty());
    // The source has to give up its keys along with its nodes, or a lookup there would still lead
    // to nodes the other tree now owns.
    QCOMPARE(scratch.find(u".1"_qs), nullptr);
    QCOMPARE(tree->find(u".3"_qs)->parent(), nullptr);
    QCOMPARE(tree->find(u".3"_qs)->row(), 1);
    // Works only if the taken nodes can be found by key in their new tree.
    QVERIFY(tree->addChild(u".3"_qs, u".4"_qs, u"leer"_qs));
}

void TestMenuTree::replacesTheStartOfATag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("recorded");

    // The first count characters of the tag are replaced by start: "123|Routine" with 3 and "7"
    // becomes "7|Routine". A count of 0 puts the text in front.
    for (const bool recorded : {false, true}) {
        for (const bool shared : {false, true}) {
            const char *how = recorded ? "recorded" : shared ? "shared" : "with room";
            QTest::addRow("longer, %s", how) << u"|Routine"_qs << 0 << u"0"_qs << u"0|Routine"_qs << shared << recorded;
            // The string handed over reserves 2 + 8 = 10 characters, while the result needs 12.
            QTest::addRow("longer than the room, %s", how)
                << u"|R"_qs << 0 << u"1234567890"_qs << u"1234567890|R"_qs << shared << recorded;
            QTest::addRow("shorter, %s", how)
                << u"123|Routine"_qs << 3 << u"7"_qs << u"7|Routine"_qs << shared << recorded;
            QTest::addRow("as long, %s", how) << u"12|x"_qs << 2 << u"34"_qs << u"34|x"_qs << shared << recorded;
            // Writing the same start again counts as no change: no signal is sent and nothing is
            // recorded.
            QTest::addRow("unchanged, %s", how) << u"5|x"_qs << 1 << u"5"_qs << u"5|x"_qs << shared << recorded;
            QTest::addRow("whole tag, %s", how) << u"9|"_qs << 2 << u"10|"_qs << u"10|"_qs << shared << recorded;
            QTest::addRow("empty tag, %s", how) << QString() << 0 << u"1|"_qs << u"1|"_qs << shared << recorded;
        }
    }
}

// The menu number is written into the tag's own buffer: a tag that another node shares, as
// after "ausrücken", stays the other's, and views and the history see an ordinary change.
void TestMenuTree::replacesTheStartOfATag()
{
    QFETCH(QString, tag);
    QFETCH(int, count);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    QFETCH(bool, shared);
    QFETCH(bool, recorded);
    MenuNode *node = tree->addTopLevel(u".1"_qs, u"Start"_qs);
    MenuNode *sharing = tree->addTopLevel(u".2"_qs, u"Ende"_qs);
    {
        // A tag of its own with room behind it, as the reader makes them.
        QString roomy;
        roomy.reserve(tag.size() + 8);
        roomy.append(tag);
        tree->setTag(node, roomy);
    }
    // Both nodes now have the same tag, and changing the start of one must not show in the other.
    if (shared)
        tree->setTag(sharing, node->tag());
    const QString sharingBefore = sharing->tag();
    TreeChanges changes;
    // Set after the tags are prepared, so that the record holds nothing but the replacement and
    // one undo leads back to the prepared tag.
    if (recorded)
        tree->setRecorder(&changes);
    QSignalSpy changed(tree.get(), &QAbstractItemModel::dataChanged);

    tree->replaceTagStart(node, count, start);

    // Detached before undo and redo, so that these are not recorded themselves. The record is also
    // a local variable, which the tree outlives.
    tree->setRecorder(nullptr);
    QCOMPARE(node->tag(), expected);
    QCOMPARE(sharing->tag(), sharingBefore);
    const bool changedTag = expected != tag;
    QCOMPARE(changed.count(), changedTag ? 1 : 0);
    if (changedTag) {
        QCOMPARE(changed.first().at(0).value<QModelIndex>(), tree->indexOf(node));
        // Announcing the tag role alone tells views that the displayed text has not changed.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{MenuTree::TagRole});
    }
    // The record is filled only when a recorder was set and the tag really changed; in the other
    // cases it must stay empty.
    QCOMPARE(changes.isEmpty(), !(recorded && changedTag));
    if (recorded && changedTag) {
        changes.undo(*tree);
        QCOMPARE(node->tag(), tag);
        changes.redo(*tree);
        QCOMPARE(node->tag(), expected);
    }
}

// Keys here are A .1 with a1 to a4 as .2 to .5, then B .6 with b1 .7 and b2 .8. Within a batch,
// changes below one parent are gathered into a single range, which goes out when a node below
// another parent changes or the batch ends.
void TestMenuTree::tagBatchAnnouncesEachRunOfSiblingsOnce()
{
    TreeText::build(*tree, {u"A"_qs, u"  a1"_qs, u"  a2"_qs, u"  a3"_qs, u"  a4"_qs, u"B"_qs, u"  b1"_qs, u"  b2"_qs});
    QSignalSpy changed(tree.get(), &QAbstractItemModel::dataChanged);
    // Writes each signal as the texts of its first and last node, such as "a2-a4", and empties the
    // spy, so that the next call sees just what came since.
    const auto runs = [&changed] {
        QStringList texts;
        for (const QList<QVariant> &signal : std::as_const(changed))
            texts.append(signal.at(0).value<QModelIndex>().data().toString() + u'-'
                         + signal.at(1).value<QModelIndex>().data().toString());
        changed.clear();
        return texts;
    };
    const auto node = [this](const char16_t *key) { return tree->find(QStringView(key)); };

    {
        // The batch needs a name: a temporary would end with this statement, and the changes below
        // would be announced singly.
        const MenuTree::TagBatch batch(*tree);
        tree->setTag(node(u".5"), u"|x"_qs);
        tree->replaceTagStart(node(u".3"), 0, u"7|"_qs);
        // The node gets the tag it already has, which must neither send a signal nor end the run.
        tree->setTag(node(u".3"), node(u".3")->tag());
        QCOMPARE(changed.count(), 0);
        tree->setTag(node(u".7"), u"|y"_qs);
        // The change to b1 has sent the run before it. The range goes from the lowest to the
        // highest changed row, whatever the order of the changes, and includes a3, which did not
        // change.
        QCOMPARE(runs(), QStringList({u"a2-a4"_qs}));
        tree->setTag(node(u".1"), u"1|"_qs);
        tree->setTag(node(u".6"), u"2|"_qs);
        tree->setTag(node(u".6"), u"2|"_qs);
        QCOMPARE(runs(), QStringList({u"b1-b1"_qs}));
    }
    // The end of the block sends the last run. A and B are siblings on the top level, so they
    // share one signal.
    QCOMPARE(runs(), QStringList({u"A-B"_qs}));
    QCOMPARE(node(u".3")->tag(), u"7|"_qs);

    // Without a batch the same two siblings are announced one by one, and a2 between them is left
    // out.
    tree->setTag(node(u".2"), u"|z"_qs);
    tree->setTag(node(u".4"), u"|z"_qs);
    QCOMPARE(runs(), QStringList({u"a1-a1"_qs, u"a3-a3"_qs}));
}

// The export's batch writes menu numbers alone and says so, so that what checks function texts
// can let them pass; an ordinary batch names the tag.
void TestMenuTree::tagBatchNamesTheRoleOfWhatItWrites()
{
    TreeText::build(*tree, {u"A"_qs, u"  a1 |f"_qs, u"  a2"_qs});
    QSignalSpy changed(tree.get(), &QAbstractItemModel::dataChanged);
    const auto roles = [&changed] {
        QList<QList<int>> all;
        for (const QList<QVariant> &signal : std::as_const(changed))
            all.append(signal.at(2).value<QList<int>>());
        changed.clear();
        return all;
    };
    {
        const MenuTree::TagBatch batch(*tree, MenuTree::TagBatch::Writes::MenuNumbers);
        setMenuNumberOf(*tree, tree->find(u".2"), 0);
        setMenuNumberOf(*tree, tree->find(u".3"), 0);
    }
    QCOMPARE(roles(), QList<QList<int>>{{MenuTree::MenuNumberRole}});
    QCOMPARE(functionTextOf(tree->find(u".2")), u"f"_qs);
    {
        const MenuTree::TagBatch batch(*tree);
        setMenuNumberOf(*tree, tree->find(u".2"), 3);
    }
    QCOMPARE(roles(), QList<QList<int>>{{MenuTree::TagRole}});
    setMenuNumberOf(*tree, tree->find(u".2"), 4);
    QCOMPARE(roles(), QList<QList<int>>{{MenuTree::TagRole}});
}

// A tag stands in the room behind its node's key until it outgrows it, then in a buffer of its
// own, and in the room again when it shrinks: whatever the sizes, it reads back as written, the
// nodes made before and after it keep their keys and tags, and the history brings it back.
void TestMenuTree::tagsReadBackThroughEverySize_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("firstTag");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("recorded");

    // The sizes jump up and down, with empty tags in between, so that tags both grow and shrink by
    // a lot in one step.
    const QList<int> jumps{0, 1, 2, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 2, 40, 17, 16, 0, 70, 3, 1, 0};
    QList<int> steps;
    for (int size = 0; size <= 40; ++size)
        steps.append(size);
    // The largest size comes twice in a row, with different letters, so one step also replaces a
    // tag by another of the same length.
    for (int size = 40; size >= 0; --size)
        steps.append(size);
    QTest::newRow("short key, no tag") << u".1"_qs << QString() << jumps << false;
    QTest::newRow("short key, no tag, recorded") << u".1"_qs << QString() << jumps << true;
    QTest::newRow("tag as read") << u".12"_qs << u"|Routine12"_qs << jumps << false;
    QTest::newRow("tag as read, recorded") << u".12"_qs << u"|Routine12"_qs << jumps << true;
    QTest::newRow("long key, long tag") << u".1234567890123"_qs << (u'|' + QString(40, u'x')) << jumps << true;
    QTest::newRow("a character at a time") << u".123"_qs << u"|ab"_qs << steps << false;
    QTest::newRow("a character at a time, recorded") << u".1234"_qs << u"|"_qs << steps << true;
}

void TestMenuTree::tagsReadBackThroughEverySize()
{
    QFETCH(QString, key);
    QFETCH(QString, firstTag);
    QFETCH(QList<int>, sizes);
    QFETCH(bool, recorded);
    MenuNode *before = nullptr;
    MenuNode *node = nullptr;
    MenuNode *after = nullptr;
    {
        // The node under test is made between two others, whose keys and tags are looked at after
        // each step to notice a write that goes beyond its own room. The bulk insertion ends with
        // this block, before any tag is read.
        const MenuTree::BulkInsertion insertion(*tree);
        before = tree->addWithNewKey(nullptr, u".0", u"A"_qs, u"|vorher");
        node = tree->addWithNewKey(nullptr, key, u"B"_qs, firstTag);
        after = tree->addWithNewKey(nullptr, u".99999", u"C"_qs, u"|nachher");
    }
    QCOMPARE(node->tag(), firstTag);
    TreeChanges changes;
    if (recorded)
        tree->setRecorder(&changes);

    QString expected = firstTag;
    for (int step = 0; step < sizes.size(); ++step) {
        const int size = sizes[step];
        QString written(size, QChar(u'a' + step % 26));
        // Puts a bar at the second place, or at the only one if the size is 1. In step 5 of the
        // jumps, size 5 gives "f|fff".
        if (size > 0)
            written[qMin(size - 1, 1)] = u'|';
        tree->setTag(node, written);
        expected = written;
        QCOMPARE(node->tag(), expected);
        if (size > 0) {
            // The export's menu number in front of the "|", of one to six digits.
            const qsizetype bar = expected.indexOf(u'|');
            // In step 5 this makes six fives, so "f|fff" becomes "555555|fff": the tag grows again
            // right after it was written, by a length that differs from step to step.
            const QString number(1 + step % 6, QChar(u'0' + step % 10));
            tree->replaceTagStart(node, bar, number);
            expected = number + expected.sliced(bar);
            QCOMPARE(node->tag(), expected);
        }
        QCOMPARE(before->keyView(), u".0");
        QCOMPARE(before->tag(), u"|vorher"_qs);
        QCOMPARE(after->keyView(), u".99999");
        QCOMPARE(after->tag(), u"|nachher"_qs);
        QCOMPARE(node->keyView(), key);
    }
    tree->setRecorder(nullptr);
    if (recorded) {
        // One undo takes back all the steps at once and one redo brings back the last tag, however
        // often it changed in between.
        changes.undo(*tree);
        QCOMPARE(node->tag(), firstTag);
        changes.redo(*tree);
        QCOMPARE(node->tag(), expected);
    }
    QCOMPARE(tree->data(tree->indexOf(node), MenuTree::TagRole).toString(), expected);
}

void TestMenuTree::expandedIsAnnounced()
{
    MenuNode *node = tree->addTopLevel(u".1"_qs, u"Start"_qs);
    QSignalSpy spy(tree.get(), &MenuTree::expandedChanged);
    tree->setExpanded(node, true);
    QVERIFY(node->isExpanded());
    QCOMPARE(spy.count(), 1);
    // The signal carries the node's index and the new state, so a receiver need not ask the tree.
    QCOMPARE(spy.at(0).at(0).toModelIndex(), tree->indexOf(node));
    QCOMPARE(spy.at(0).at(1).toBool(), true);
}

void TestMenuTree::veryDeepTreeIsWalkedAndDestroyed()
{
    // The tester runs its checks on the model's signals, which would take far too long with this
    // many insertions.
    tester.reset();
    // Code that called itself once per level would need 200000 nested calls here and could exhaust
    // the stack. Walking, removing and destroying therefore have to work without such recursion.
    constexpr int depth = 200000;
    QString parentKey = u".1"_qs;
    QVERIFY(tree->addTopLevel(parentKey, u"0"_qs));
    for (int i = 1; i < depth; ++i) {
        const QString key = u'.' + QString::number(i + 1);
        QVERIFY(tree->addChild(parentKey, key, QString::number(i)));
        parentKey = key;
    }
    int visited = 0;
    tree->forEachNode([&](MenuNode *) { ++visited; });
    QCOMPARE(visited, depth);
    // In this chain, .100001 has the nodes up to .200000 below it, so 100000 nodes go and .1 to
    // .100000 remain.
    tree->remove(tree->find(u".100001"_qs));
    QCOMPARE(tree->nodeCount(), 100000);
    QVERIFY(tree->addChild(u".1"_qs, u".100001"_qs, u"x"_qs));
    // Destroys the remaining chain within the test itself. It is still 100000 levels deep; cleanup
    // then finds nothing left to do.
    tree.reset();
}

// However a tree is shaped and however its nodes go (with the tree, cleared, removed one
// top-level node after the other, or held by a record of the history that goes), every node
// gives its block back.
void TestMenuTree::everyNodeGoesBack_data()
{
    // Each number is how many children a node of the level above gets. "wide" makes 10 + 100 +
    // 1000 + 10000 = 11110 nodes, "one menu" 1 + 6000, and "chain" 3000 nodes below one another.
    QTest::addColumn<QList<int>>("menuSizes");
    QTest::addColumn<QString>("how");

    const QList<int> chain(3000, 1);
    QList<int> mixed{3, 1, 1, 1, 1, 1, 40, 2, 1, 3};
    const QList<QPair<const char *, QList<int>>> shapes{
        {"wide", {10, 10, 10, 10}}, {"chain", chain}, {"one menu", {1, 6000}}, {"mixed", mixed}};
    for (const auto &[shape, sizes] : shapes) {
        for (const QString &how : {u"tree destroyed"_qs, u"cleared"_qs, u"removed"_qs, u"record goes"_qs})
            QTest::addRow("%s, %s", shape, qPrintable(how)) << sizes << how;
    }
}

void TestMenuTree::everyNodeGoesBack()
{
    QFETCH(QList<int>, menuSizes);
    QFETCH(QString, how);
    tester.reset();
    // The count is not tied to this tree, so the test compares with its value at the start instead
    // of zero.
    const std::size_t before = NodeBlocks::liveCount();
    // Each node of one level gets the next level's number of children.
    int made = 0;
    // The null parent stands for the top level, so the loop needs no special case for the first
    // nodes.
    std::vector<MenuNode *> level{nullptr};
    for (int size : std::as_const(menuSizes)) {
        std::vector<MenuNode *> next;
        for (MenuNode *parent : level) {
            for (int i = 0; i < size; ++i) {
                ++made;
                MenuNode *node = tree->addChildTo(parent, u'.' + QString::number(made), QString::number(made));
                QVERIFY(node);
                // Some tags outgrow the room behind the key and hold a buffer of their own.
                tree->setTag(node, made % 3 == 0 ? u"|"_qs + QString(made % 50, u'f') : u"|"_qs);
                next.push_back(node);
            }
        }
        level = std::move(next);
    }
    // Long tags must not add to this count: it is exactly one block per node.
    QCOMPARE(NodeBlocks::liveCount() - before, std::size_t(made));

    if (how == u"tree destroyed") {
        tree.reset();
    } else if (how == u"cleared") {
        tree->clear();
    } else if (how == u"removed") {
        // first() gives null once the tree is empty, which ends the loop. In the chain a single
        // call takes all the nodes.
        while (MenuNode *first = tree->first())
            tree->remove(first);
    } else {
        auto changes = std::make_unique<TreeChanges>();
        tree->setRecorder(changes.get());
        // The recorded removal hands the subtree to the record, which must keep it for an undo.
        tree->remove(tree->first());
        // Detached before the clear, so that the rest of the tree is really freed and the tree
        // keeps no pointer to a record about to go.
        tree->setRecorder(nullptr);
        tree->clear();
        // The tree is empty by now, so what still lives is held by the record. Without this check,
        // a removal that freed the nodes at once would pass as well.
        QVERIFY(NodeBlocks::liveCount() > before);
        changes.reset();
    }
    QCOMPARE(NodeBlocks::liveCount(), before);
}

QTEST_GUILESS_MAIN(TestMenuTree)
#include "tst_menutree.moc"
