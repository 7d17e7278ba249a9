/*
 * Runs random changes on a ByteBuffer and on a QByteArray side by side and compares their sizes
 * after each step and their contents at the end. The data rows choose how the buffer holds its
 * bytes, the block size, the seed and the largest piece. For a sink, the bytes handed out are
 * collected in a second array, whose size is the lower limit for later truncations and chops.
 */
#include "bytebuffer.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

// Each way of holding the bytes against a plain byte array, through the same random appends,
// truncations and chops: pieces from empty to larger than a block, written through append,
// extend and room with bytes to spare; truncations back into earlier blocks. Through a sink,
// whatever it was handed is gone, so truncations stay behind it.
class TestByteBuffer : public QObject
{
    Q_OBJECT

private slots:
    void growsLikeAnArray_data();
    void growsLikeAnArray();
};

namespace {

enum class Holding { OneArray, Blocks, Sink };

} // namespace

void TestByteBuffer::growsLikeAnArray_data()
{
    QTest::addColumn<Holding>("holding");
    QTest::addColumn<qsizetype>("blockSize");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("largestPiece");

    constexpr qsizetype megabyte = 1024 * 1024;
    const std::pair<Holding, const char *> holdings[] = {
        {Holding::OneArray, "one array"}, {Holding::Blocks, "blocks"}, {Holding::Sink, "sink"}};
    for (const auto &[holding, name] : holdings) {
        // One array has no blocks; the 0 only fills the column.
        const qsizetype blockSize = holding == Holding::OneArray ? 0 : megabyte;
        // The seed depends on the piece size, not on the way of holding, so one array and blocks
        // go through identical steps.
        QTest::addRow("%s, small pieces", name) << holding << blockSize << 1u << 100;
        QTest::addRow("%s, pieces up to a block", name) << holding << blockSize << 2u << int(megabyte);
        QTest::addRow("%s, pieces beyond a block", name) << holding << blockSize << 3u << int(3 * megabyte);
    }
    // Pieces of 0 to 150 bytes against blocks of 64 end before, at and beyond a block's edge many
    // times in 400 steps.
    QTest::newRow("blocks of 64 bytes, pieces around them") << Holding::Blocks << qsizetype(64) << 4u << 150;
    QTest::newRow("sink of 64 bytes, pieces around them") << Holding::Sink << qsizetype(64) << 5u << 150;
}

void TestByteBuffer::growsLikeAnArray()
{
    QFETCH(Holding, holding);
    QFETCH(qsizetype, blockSize);
    QFETCH(quint32, seed);
    QFETCH(int, largestPiece);
    QRandomGenerator random(seed);
    QByteArray expected;
    QByteArray handed;
    std::vector<qsizetype> handedSizes;
    ByteBuffer buffer;
    if (holding == Holding::Blocks) {
        buffer = ByteBuffer::inBlocks(blockSize);
    } else if (holding == Holding::Sink) {
        // The function keeps references to both containers, so they are declared before the buffer
        // and outlive it.
        buffer = ByteBuffer::toSink(blockSize, [&](QByteArrayView block) {
            handed += block;
            handedSizes.push_back(block.size());
        });
    }
    // Counts toward the largest block a sink may get: a piece of 150 bytes asks for room for 166,
    // more than a block of 64.
    constexpr qsizetype spare = 16;
    qsizetype largestAppended = 0;
    for (int step = 0; step < 400; ++step) {
        // Seven steps in ten add a piece, two truncate and one chops, so the content grows on the
        // whole.
        const int choice = random.bounded(10);
        if (choice < 7) {
            const int size = random.bounded(largestPiece + 1);
            largestAppended = std::max(largestAppended, qsizetype(size));
            // The letter changes with each step, so that a lost or misplaced piece shows. Size 0
            // is drawn too and must change nothing.
            const QByteArray piece(size, char('a' + step % 26));
            expected += piece;
            if (choice < 3) {
                buffer.append(piece);
            } else if (choice < 5) {
                // extend already counts the bytes, so they are filled in at once.
                std::memcpy(buffer.extend(size), piece.constData(), size_t(size));
            } else {
                char *const room = buffer.room(size + spare);
                // Fills the spare bytes too, to show that they can be written. Only advance makes
                // bytes count: for a piece of 10, 26 are written and 10 kept, and no '#' may turn
                // up in the result.
                std::memset(room, '#', size_t(size + spare));
                std::memcpy(room, piece.constData(), size_t(size));
                buffer.advance(size);
            }
        } else if (choice < 9) {
            // With 128 bytes handed out and 200 in total, the new size is 128 to 200, both
            // included.
            const qsizetype size = handed.size() + random.bounded(int(expected.size() - handed.size()) + 1);
            expected.truncate(size);
            buffer.truncate(size);
        } else {
            // Chops up to three bytes, but no more than the sink has not yet received.
            const qsizetype count = std::min(expected.size() - handed.size(), qsizetype(random.bounded(4)));
            expected.chop(count);
            buffer.chop(count);
        }
        // For a sink too, the size includes the bytes already handed out.
        QCOMPARE(buffer.size(), expected.size());
    }

    switch (holding) {
    case Holding::OneArray: {
        // Compared before moveInto, which empties the buffer.
        QVERIFY(buffer.view() == expected);
        ByteBuffer target;
        target.append("vorher:");
        buffer.moveInto(target);
        QCOMPARE(buffer.size(), 0);
        QCOMPARE(target.take(), "vorher:" + expected);
        QCOMPARE(target.size(), 0);
        break;
    }
    case Holding::Blocks: {
        ByteBuffer target;
        target.append("vorher:");
        buffer.moveInto(target);
        QCOMPARE(buffer.size(), 0);
        QCOMPARE(target.take(), "vorher:" + expected);
        // The emptied buffer must take new bytes and count from 0 again.
        buffer.append("danach");
        QCOMPARE(buffer.size(), 6);
        break;
    }
    case Holding::Sink:
        // Hands out the last, partly filled block; without it the end would be missing from the
        // comparison.
        buffer.flush();
        QCOMPARE(handed, expected);
        // A block is handed when the next piece does not fit: never more than a block, but
        // for a piece longer than one.
        for (qsizetype size : handedSizes)
            QVERIFY2(size <= std::max(blockSize, largestAppended + spare), qPrintable(QString::number(size)));
        break;
    }
}

QTEST_APPLESS_MAIN(TestByteBuffer)
#include "tst_bytebuffer.moc"
