#include "keyindex.h"
#include "menunode.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

class TestKeyIndex : public QObject
{
    Q_OBJECT

private slots:
    void insertFindRemove();
    void agreesWithASetUnderRandomChanges_data();
    void agreesWithASetUnderRandomChanges();
    void newKeysAreFoundLikeInsertedOnes_data();
    void newKeysAreFoundLikeInsertedOnes();
    void crowdedKeysAreFoundAsOthersGo_data();
    void crowdedKeysAreFoundAsOthersGo();
};

void TestKeyIndex::insertFindRemove()
{
    const auto firstNode = MenuNode::create(u".1", u"A"_qs);
    const auto sameNode = MenuNode::create(u".1", u"B"_qs);
    const auto secondNode = MenuNode::create(u".2", u"C"_qs);
    MenuNode *const first = firstNode.get();
    MenuNode *const same = sameNode.get();
    MenuNode *const second = secondNode.get();
    KeyIndex index;
    QCOMPARE(index.find(u".1"), nullptr);
    QCOMPARE(index.insert(first), nullptr);
    QCOMPARE(index.insert(same), first);
    QCOMPARE(index.insert(second), nullptr);
    QCOMPARE(index.size(), 2);
    QCOMPARE(index.find(u".1"), first);
    index.remove(same);
    QCOMPARE(index.find(u".1"), first);
    index.remove(first);
    QCOMPARE(index.find(u".1"), nullptr);
    QCOMPARE(index.find(u".2"), second);
    QCOMPARE(index.size(), 1);
    index.clear();
    QCOMPARE(index.find(u".2"), nullptr);
    QCOMPARE(index.size(), 0);
}

void TestKeyIndex::agreesWithASetUnderRandomChanges_data()
{
    QTest::addColumn<int>("keyCount");
    QTest::addColumn<quint32>("seed");

    // Few keys keep the table small, so that probe runs wrap around its end and removals
    // have to move entries back across it. Twice as many fill a table of 32 or 64 slots to
    // half, so that a removal also meets an entry across the end whose home is the very
    // slot it empties.
    QTest::newRow("few keys") << 12 << 1u;
    QTest::newRow("a small table half full") << 24 << 1u;
    QTest::newRow("a small table half full, again") << 24 << 3u;
    QTest::newRow("some keys") << 300 << 2u;
    QTest::newRow("many keys") << 5000 << 3u;
}

void TestKeyIndex::agreesWithASetUnderRandomChanges()
{
    QFETCH(int, keyCount);
    QFETCH(quint32, seed);

    std::vector<std::unique_ptr<MenuNode>> nodes;
    for (int i = 0; i < keyCount; ++i)
        nodes.push_back(MenuNode::create(QString(u'.' + QString::number(i)), QString()));
    std::vector<bool> present(size_t(keyCount), false);
    qsizetype presentCount = 0;

    // After every change, the changed key and one other drawn at random are looked up, and the
    // whole index eighty times in all: the work grows with the keys, not with their square. An
    // entry that a removal strands behind a hole stays lost, so the next whole look finds it
    // at the latest.
    const int steps = 20 * keyCount;
    const int wholeLookEvery = std::max(1, keyCount / 4);
    KeyIndex index;
    const auto isFoundAsInTheSet = [&](size_t k) {
        return index.find(nodes[k]->key()) == (present[k] ? nodes[k].get() : nullptr);
    };
    QRandomGenerator random(seed);
    QRandomGenerator others(~seed);
    for (int step = 0; step < steps; ++step) {
        const auto i = size_t(random.bounded(keyCount));
        if (present[i]) {
            index.remove(nodes[i].get());
            present[i] = false;
            --presentCount;
        } else {
            QCOMPARE(index.insert(nodes[i].get()), nullptr);
            present[i] = true;
            ++presentCount;
        }
        QCOMPARE(index.size(), presentCount);
        const auto other = size_t(others.bounded(keyCount));
        for (const size_t k : {i, other}) {
            if (!isFoundAsInTheSet(k))
                QFAIL(qPrintable(u"step %1, key %2"_qs.arg(step).arg(k)));
        }
        if (step % wholeLookEvery != 0 && step != steps - 1)
            continue;
        for (size_t k = 0; k < nodes.size(); ++k) {
            if (!isFoundAsInTheSet(k))
                QFAIL(qPrintable(u"step %1, key %2"_qs.arg(step).arg(k)));
        }
    }
}

void TestKeyIndex::newKeysAreFoundLikeInsertedOnes_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("handedOver");
    QTest::addColumn<int>("reserved");

    // Fewer nodes than are fetched ahead at a time, about as many, and many more, into an
    // empty index, one that holds keys, and one that has room for all of them already.
    QTest::newRow("few") << 0 << 3 << 0;
    QTest::newRow("as many as fetched ahead") << 0 << 16 << 0;
    QTest::newRow("many") << 0 << 5000 << 0;
    QTest::newRow("after inserted ones") << 700 << 3000 << 0;
    QTest::newRow("reserved") << 10 << 3000 << 4000;
}

void TestKeyIndex::newKeysAreFoundLikeInsertedOnes()
{
    QFETCH(int, before);
    QFETCH(int, handedOver);
    QFETCH(int, reserved);

    std::vector<std::unique_ptr<MenuNode>> nodes;
    for (int i = 0; i < before + handedOver + 1; ++i)
        nodes.push_back(MenuNode::create(QString(u".7."_qs + QString::number(i)), QString()));
    KeyIndex index;
    for (int i = 0; i < before; ++i)
        QCOMPARE(index.insert(nodes[size_t(i)].get()), nullptr);
    index.reserve(reserved);
    for (int i = before; i < before + handedOver; ++i)
        index.insertNew(nodes[size_t(i)].get());
    QCOMPARE(index.size(), before + handedOver);
    for (int i = 0; i < before + handedOver; ++i)
        QCOMPARE(index.find(nodes[size_t(i)]->keyView()), nodes[size_t(i)].get());
    QCOMPARE(index.find(nodes.back()->keyView()), nullptr);
    QCOMPARE(index.insert(nodes[size_t(before)].get()), nodes[size_t(before)].get());
    index.remove(nodes[0].get());
    QCOMPARE(index.find(nodes[0]->keyView()), nullptr);
    QCOMPARE(index.size(), before + handedOver - 1);
}

void TestKeyIndex::crowdedKeysAreFoundAsOthersGo_data()
{
    QTest::addColumn<bool>("handedOver");

    QTest::newRow("inserted one by one") << false;
    QTest::newRow("handed over as new") << true;
}

// Keys whose home slots lie side by side in every table they pass through on the way up form
// one probe run of hundreds of slots, longer than a slot can tell its distance from home; as
// keys are removed from it, the others move back, and each must stay where a lookup finds it.
void TestKeyIndex::crowdedKeysAreFoundAsOthersGo()
{
    QFETCH(bool, handedOver);
    constexpr int count = 320;
    constexpr size_t finalSlots = 512;
    std::vector<std::unique_ptr<MenuNode>> nodes;
    for (int i = 0; int(nodes.size()) < count; ++i) {
        const QString key = u".9."_qs + QString::number(i);
        if (KeyIndex::homeSlot(key, finalSlots) < 4)
            nodes.push_back(MenuNode::create(key, QString()));
    }
    KeyIndex index;
    for (const auto &node : nodes) {
        if (handedOver)
            index.insertNew(node.get());
        else
            QCOMPARE(index.insert(node.get()), nullptr);
    }

    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    std::vector<bool> removed(nodes.size(), false);
    for (const size_t gone : order) {
        index.remove(nodes[gone].get());
        removed[gone] = true;
        for (size_t i = 0; i < nodes.size(); ++i)
            QCOMPARE(index.find(nodes[i]->keyView()), removed[i] ? nullptr : nodes[i].get());
    }
    QCOMPARE(index.size(), 0);
}

QTEST_GUILESS_MAIN(TestKeyIndex)
#include "tst_keyindex.moc"
