#include "menunode.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

// Nodes share large chunks of memory; a node must keep its key whatever happens to the nodes
// made before and after it, and a chunk must go only with its last node (the sanitizer build
// reports any read of a node's memory after it went).
class TestNodeBlocks : public QObject
{
    Q_OBJECT

private slots:
    void nodesKeepTheirKeysWhileOthersGo_data();
    void nodesKeepTheirKeysWhileOthersGo();
};

void TestNodeBlocks::nodesKeepTheirKeysWhileOthersGo_data()
{
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<quint32>("seed");

    // Within one chunk, across many of growing size, up to the largest, and keys too long to
    // share a chunk.
    QTest::newRow("few") << 50 << 3 << 1u;
    QTest::newRow("many chunks") << 60000 << 12 << 2u;
    QTest::newRow("largest chunks") << 400000 << 12 << 4u;
    QTest::newRow("long keys") << 40 << 40000 << 3u;
}

void TestNodeBlocks::nodesKeepTheirKeysWhileOthersGo()
{
    QFETCH(int, nodeCount);
    QFETCH(int, keyLength);
    QFETCH(quint32, seed);

    const auto keyOf = [keyLength](int i) {
        const QString number = QString::number(i);
        return QString(keyLength - qMin(keyLength, int(number.size())), u'.') + number;
    };
    std::vector<std::unique_ptr<MenuNode>> nodes;
    std::vector<int> numbers;
    QRandomGenerator random(seed);
    int made = 0;
    for (int round = 0; round < 4; ++round) {
        while (int(nodes.size()) < nodeCount) {
            nodes.push_back(MenuNode::create(keyOf(made), QString::number(made)));
            numbers.push_back(made++);
        }
        // Two of three go, in no order, the last round all of them.
        const int keep = round == 3 ? 0 : nodeCount / 3;
        while (int(nodes.size()) > keep) {
            const auto i = size_t(random.bounded(int(nodes.size())));
            std::swap(nodes[i], nodes.back());
            std::swap(numbers[i], numbers.back());
            nodes.pop_back();
            numbers.pop_back();
        }
        int wrong = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
            wrong += nodes[i]->keyView() == keyOf(numbers[i]) && nodes[i]->text() == QString::number(numbers[i]) ? 0
                                                                                                                 : 1;
        QCOMPARE(wrong, 0);
    }
}

QTEST_GUILESS_MAIN(TestNodeBlocks)
#include "tst_nodeblocks.moc"
