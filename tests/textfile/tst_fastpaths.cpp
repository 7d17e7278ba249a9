#include "fastpaths.h"

#include <QTest>

#include <vector>

namespace {

// Every way of the fast paths that this build has: the plain one always, so that the code a
// processor without SSE2 runs is tested on every machine too.
struct Way
{
    qsizetype (*copyPrintableAscii)(const char16_t *, qsizetype, char *);
    qsizetype (*lineEnd)(const char *, qsizetype, qsizetype);
    qsizetype (*widenAscii)(QChar *, const char *, qsizetype);
    qsizetype (*indexOfByte)(const char *, qsizetype, char);
};

const std::pair<const char *, Way> ways[] = {
    {"plain",
     {&FastPaths::Plain::copyPrintableAscii, &FastPaths::Plain::lineEnd<char>, &FastPaths::Plain::widenAscii,
      &FastPaths::Plain::indexOfByte}},
#if defined(MENUEDITOR_SSE2)
    {"sse2",
     {&FastPaths::Sse2::copyPrintableAscii, &FastPaths::Sse2::lineEnd, &FastPaths::Sse2::widenAscii,
      &FastPaths::Sse2::indexOfByte}},
#endif
};

// Lengths past two groups of sixteen, so that every path's groups, overlapping ends and single
// steps all meet the other character or byte at each place.
constexpr qsizetype longest = 40;

QByteArray where(qsizetype size, qsizetype place)
{
    return QByteArray::number(size) + " long, other at " + QByteArray::number(place);
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestFastPaths : public QObject
{
    Q_OBJECT

private slots:
    void copiesPrintableAscii_data();
    void copiesPrintableAscii();
    void findsTheLineEnd_data();
    void findsTheLineEnd();
    void widensAscii_data();
    void widensAscii();
    void findsTheByte_data();
    void findsTheByte();
};

void TestFastPaths::copiesPrintableAscii_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("withOther");
    QTest::addColumn<char16_t>("other");

    // At both edges of printable ASCII, the bytes beyond it, and characters that saturate to
    // a printable byte's neighbours when packed.
    const char16_t others[] = {0x00, 0x0A,  0x0D,  0x1F,   0x80,   0x9F,   0xA0,
                               0xFF, 0x100, 0x17F, 0x7FFF, 0x8000, 0xD83D, 0xFFFF};
    for (const auto &[name, way] : ways) {
        QTest::addRow("%s, printable ASCII only", name) << way << false << char16_t(0);
        for (const char16_t other : others)
            QTest::addRow("%s, U+%04X", name, unsigned(other)) << way << true << other;
    }
}

// For every length and every place of one other character (or none): the bytes of the run
// before it, and a count that stops at or before it, or reaches the end without it; nothing is
// written behind the text.
void TestFastPaths::copiesPrintableAscii()
{
    QFETCH(Way, way);
    QFETCH(bool, withOther);
    QFETCH(char16_t, other);
    for (qsizetype size = 0; size <= longest; ++size) {
        // Without another character, one pass with it nowhere; with one, every place in turn.
        const qsizetype places = withOther ? size : 1;
        for (qsizetype place = 0; place < places; ++place) {
            std::vector<char16_t> text(static_cast<size_t>(size));
            for (qsizetype i = 0; i < size; ++i)
                text[size_t(i)] = char16_t(0x20 + (i * 37 + size) % 0x60); // 20h to 7Fh
            if (withOther)
                text[size_t(place)] = other;
            std::vector<char> out(static_cast<size_t>(size + 16), '#');

            const qsizetype copied = way.copyPrintableAscii(text.data(), size, out.data());

            if (withOther)
                QVERIFY2(copied <= place, where(size, place).constData());
            else if (size >= 4)
                QVERIFY2(copied == size, where(size, place).constData());
            else
                QVERIFY2(copied <= size, where(size, place).constData());
            for (qsizetype i = 0; i < copied; ++i)
                QVERIFY2(out[size_t(i)] == char(text[size_t(i)]), where(size, place).constData());
            for (qsizetype i = size; i < size + 16; ++i)
                QVERIFY2(out[size_t(i)] == '#', where(size, place).constData());
        }
    }
}

void TestFastPaths::findsTheLineEnd_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<char>("other");
    QTest::addColumn<bool>("endsLine");

    // The two line ends, and bytes that a test for "below 0Eh" or a compare of the low seven
    // bits would take for one.
    const std::pair<unsigned char, bool> others[] = {
        {0x0A, true},  {0x0D, true},  {0x00, false}, {0x09, false}, {0x0B, false}, {0x0C, false},
        {0x0E, false}, {0x1F, false}, {0x8A, false}, {0x8D, false}, {0xFF, false},
    };
    for (const auto &[name, way] : ways) {
        for (const auto &[other, endsLine] : others)
            QTest::addRow("%s, %02Xh", name, unsigned(other)) << way << char(other) << endsLine;
    }
}

// For every length, every place of the other byte and a few starting positions: the line end
// at that place, unless the byte ends no line or stands before the start; the end of the text
// without one.
void TestFastPaths::findsTheLineEnd()
{
    QFETCH(Way, way);
    QFETCH(char, other);
    QFETCH(bool, endsLine);
    for (qsizetype size = 0; size <= longest; ++size) {
        for (qsizetype place = 0; place < size; ++place) {
            std::vector<char> text(static_cast<size_t>(size));
            for (qsizetype i = 0; i < size; ++i)
                text[size_t(i)] = char(0x20 + (i * 37 + size) % 0xE0); // 20h to FFh
            text[size_t(place)] = other;
            for (qsizetype start = 0; start <= qMin(size, qsizetype(3)); ++start) {
                const qsizetype expected = endsLine && place >= start ? place : size;
                QVERIFY2(way.lineEnd(text.data(), start, size) == expected,
                         (where(size, place) + ", from " + QByteArray::number(start)).constData());
            }
        }
    }
}

void TestFastPaths::widensAscii_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("withOther");
    QTest::addColumn<char>("other");

    const unsigned char others[] = {0x80, 0x8D, 0x9F, 0xA0, 0xFF};
    for (const auto &[name, way] : ways) {
        QTest::addRow("%s, ASCII only", name) << way << false << char(0);
        for (const unsigned char other : others)
            QTest::addRow("%s, %02Xh", name, unsigned(other)) << way << true << char(other);
    }
}

// For every length and every place of one byte beyond ASCII (or none): the characters of the
// bytes before it, a count that stops at or before it, or leaves at most three of a piece of
// ASCII to the caller; nothing is written behind the piece.
void TestFastPaths::widensAscii()
{
    QFETCH(Way, way);
    QFETCH(bool, withOther);
    QFETCH(char, other);
    for (qsizetype size = 0; size <= longest; ++size) {
        const qsizetype places = withOther ? size : 1;
        for (qsizetype place = 0; place < places; ++place) {
            std::vector<char> bytes(static_cast<size_t>(size));
            for (qsizetype i = 0; i < size; ++i)
                bytes[size_t(i)] = char((i * 37 + size) % 0x80); // 00h to 7Fh
            if (withOther)
                bytes[size_t(place)] = other;
            std::vector<QChar> out(static_cast<size_t>(size + 16), u'#');

            const qsizetype widened = way.widenAscii(out.data(), bytes.data(), size);

            if (withOther)
                QVERIFY2(widened <= place, where(size, place).constData());
            else
                QVERIFY2(widened <= size && widened >= size - 3, where(size, place).constData());
            for (qsizetype i = 0; i < widened; ++i)
                QVERIFY2(out[size_t(i)] == QChar(char16_t(bytes[size_t(i)])), where(size, place).constData());
            for (qsizetype i = size; i < size + 16; ++i)
                QVERIFY2(out[size_t(i)] == u'#', where(size, place).constData());
        }
    }
}

void TestFastPaths::findsTheByte_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<char>("wanted");
    QTest::addColumn<bool>("present");

    for (const auto &[name, way] : ways) {
        for (const char wanted : {'-', '|', char(0xAD)}) {
            QTest::addRow("%s, %02Xh", name, unsigned(static_cast<unsigned char>(wanted))) << way << wanted << true;
            QTest::addRow("%s, %02Xh absent", name, unsigned(static_cast<unsigned char>(wanted)))
                << way << wanted << false;
        }
    }
}

// For every length and every place of the wanted byte, which stands at the end as well: the
// first place; without it, -1 among bytes of every other value.
void TestFastPaths::findsTheByte()
{
    QFETCH(Way, way);
    QFETCH(char, wanted);
    QFETCH(bool, present);
    for (qsizetype size = 0; size <= longest; ++size) {
        const qsizetype places = present ? size : 1;
        for (qsizetype place = 0; place < places; ++place) {
            std::vector<char> bytes(static_cast<size_t>(size));
            for (qsizetype i = 0; i < size; ++i) {
                bytes[size_t(i)] = char((i * 37 + size * 11) % 0x100);
                if (bytes[size_t(i)] == wanted)
                    bytes[size_t(i)] = char(wanted ^ 0x01);
            }
            if (present) {
                bytes[size_t(place)] = wanted;
                bytes[size_t(size - 1)] = wanted;
            }

            QVERIFY2(way.indexOfByte(bytes.data(), size, wanted) == (present ? place : -1),
                     where(size, place).constData());
        }
    }
}

QTEST_APPLESS_MAIN(TestFastPaths)
#include "tst_fastpaths.moc"
