#include "model/keyindex.h"
#include "model/menunode.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

class TestKeyIndex : public QObject
{
    Q_OBJECT

private slots:
    void insertFindRemove();
    void agreesWithASetUnderRandomChanges_data();
    void agreesWithASetUnderRandomChanges();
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
    // have to move entries back across it.
    QTest::newRow("few keys") << 12 << 1u;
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

    KeyIndex index;
    QRandomGenerator random(seed);
    for (int step = 0; step < 20 * keyCount; ++step) {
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
        if (step % 97 != 0)
            continue;
        QCOMPARE(index.size(), presentCount);
        for (size_t k = 0; k < nodes.size(); ++k)
            QCOMPARE(index.find(nodes[k]->key()), present[k] ? nodes[k].get() : nullptr);
    }
}

QTEST_GUILESS_MAIN(TestKeyIndex)
#include "tst_keyindex.moc"
