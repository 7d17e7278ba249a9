/*
 * Takes TableBytes and BlockedTableBytes through the same steps as a QByteArray and compares the
 * sizes after each one. The contents are compared once at the end, those of the blocked table
 * after moveInto has put them into a TableBytes.
 */
#include "tablebytes.h"

#include <QRandomGenerator>
#include <QTest>

// Both tables against a plain byte array, through the same random appends, truncations and
// chops: pieces from empty to larger than a block, truncations back into earlier blocks.
class TestTableBytes : public QObject
{
    Q_OBJECT

private slots:
    void growsLikeAnArray_data();
    void growsLikeAnArray();
};

void TestTableBytes::growsLikeAnArray_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("largestPiece");

    QTest::newRow("small pieces") << 1u << 100;
    QTest::newRow("pieces up to a block") << 2u << 1024 * 1024;
    QTest::newRow("pieces beyond a block") << 3u << 3 * 1024 * 1024;
}

void TestTableBytes::growsLikeAnArray()
{
    QFETCH(quint32, seed);
    QFETCH(int, largestPiece);
    // A fixed seed repeats the same steps in every run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    QByteArray expected;
    TableBytes table;
    BlockedTableBytes blocked;
    for (int step = 0; step < 400; ++step) {
        const int choice = random.bounded(10);
        if (choice < 7) {
            // The bound is exclusive: the + 1 admits the largest piece, and 0 gives an empty one.
            const int size = random.bounded(largestPiece + 1);
            const QByteArray piece(size, char('a' + step % 26));
            expected += piece;
            table.append(piece);
            std::memcpy(blocked.extend(size), piece.constData(), size_t(size));
        } else if (choice < 9) {
            // 400 pieces of at most 3 MiB make 1,258,291,200 bytes, which still fits an int.
            const qsizetype size = random.bounded(int(expected.size()) + 1);
            expected.truncate(size);
            table.truncate(size);
            blocked.truncate(size);
        } else {
            // The count can exceed a very short array; QByteArray then becomes empty, and both
            // tables must do the same.
            const qsizetype count = random.bounded(4);
            expected.chop(count);
            table.chop(count);
            blocked.chop(count);
        }
        QCOMPARE(table.size(), expected.size());
        QCOMPARE(blocked.size(), expected.size());
    }
    QVERIFY(table.view() == expected);

    TableBytes target;
    // With bytes already in the target, moveInto must append and not replace.
    target.append("vorher:");
    blocked.moveInto(target);
    QCOMPARE(blocked.size(), 0);
    QCOMPARE(target.take(), "vorher:" + expected);
    QCOMPARE(table.take(), expected);
    QCOMPARE(table.size(), 0);
}

QTEST_APPLESS_MAIN(TestTableBytes)
#include "tst_tablebytes.moc"
