/*
 * Checks that a RecordBlocks hands out consecutive slots from 0, keeps the address of a record
 * while later appends add blocks, and treats its memory differently on clear() and release(). The
 * counts are derived from blockSize, so the tests keep meeting the block edges if that constant
 * changes.
 */
#include "recordblocks.h"

#include <QTest>

#include <vector>

namespace {

struct Probe
{
    int value = 0;
};

} // namespace

class TestRecordBlocks : public QObject
{
    Q_OBJECT

private slots:
    void appendedRecordsStayWhereTheyAre_data();
    void appendedRecordsStayWhereTheyAre();
    void clearKeepsTheBlocksReleaseGivesThemBack();
};

void TestRecordBlocks::appendedRecordsStayWhereTheyAre_data()
{
    QTest::addColumn<int>("count");
    constexpr int block = int(RecordBlocks<Probe>::blockSize);
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("a block but one") << block - 1;
    QTest::newRow("a block") << block;
    QTest::newRow("a block and one") << block + 1;
    // Goes past three full blocks, so that early addresses are checked after several more blocks
    // were added.
    QTest::newRow("several blocks") << 3 * block + 17;
}

// An index holds a reference to a record while it appends others: none may move.
void TestRecordBlocks::appendedRecordsStayWhereTheyAre()
{
    QFETCH(int, count);
    RecordBlocks<Probe> records;
    std::vector<const Probe *> places;
    for (int i = 0; i < count; ++i) {
        const quint32 slot = records.append({i});
        QCOMPARE(slot, quint32(i));
        // The address is taken right after the append but compared only after the last one, since
        // a later append is what could move the record.
        places.push_back(&records[slot]);
    }
    QCOMPARE(records.size(), quint32(count));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(&records[quint32(i)], places[size_t(i)]);
        QCOMPARE(records[quint32(i)].value, i);
    }
}

void TestRecordBlocks::clearKeepsTheBlocksReleaseGivesThemBack()
{
    constexpr quint32 block = RecordBlocks<Probe>::blockSize;
    RecordBlocks<Probe> records;
    // One record more than a block holds makes a second block necessary, hence the capacity of 2 *
    // block.
    for (quint32 i = 0; i < block + 1; ++i)
        (void)records.append({int(i)});
    QCOMPARE(records.capacity(), size_t(2 * block));
    const Probe *first = &records[0];

    records.clear();
    QCOMPARE(records.size(), quint32(0));
    QCOMPARE(records.capacity(), size_t(2 * block));
    QCOMPARE(records.append({7}), quint32(0));
    QCOMPARE(&records[0], first);
    QCOMPARE(records[0].value, 7);

    records.release();
    QCOMPARE(records.size(), quint32(0));
    QCOMPARE(records.capacity(), size_t(0));
    QCOMPARE(records.append({8}), quint32(0));
    QCOMPARE(records[0].value, 8);
}

QTEST_APPLESS_MAIN(TestRecordBlocks)
#include "tst_recordblocks.moc"
