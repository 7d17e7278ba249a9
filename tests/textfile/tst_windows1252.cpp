#include "windows1252.h"

#include <QTest>

// Every byte of the code page against the characters Microsoft publishes for it, a row a
// byte, written here from the published table and not from the codec's: a swapped pair or a
// wrong character fails its own rows. The five bytes the code page leaves undefined are the
// C1 controls of the same value, as Windows decodes them, so every byte reads back.
class TestWindows1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByte_data();
    void everyByte();
    void charactersWithoutAByte_data();
    void charactersWithoutAByte();
};

namespace {

// 0x80 to 0x9F as published; the rest of the code page is Latin-1.
constexpr char16_t published80To9F[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

} // namespace

void TestWindows1252::everyByte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("character");
    for (int byte = 0; byte < 256; ++byte) {
        const int character = byte >= 0x80 && byte <= 0x9F ? int(published80To9F[byte - 0x80]) : byte;
        QTest::addRow("0x%02X", byte) << byte << character;
    }
}

void TestWindows1252::everyByte()
{
    QFETCH(int, byte);
    QFETCH(int, character);
    const char raw = char(byte);
    const QString text{QChar(char16_t(character))};

    QCOMPARE(Windows1252::decode(QByteArrayView(&raw, 1)), text);
    QChar decoded;
    Windows1252::decodeTo(&decoded, QByteArrayView(&raw, 1));
    QCOMPARE(int(decoded.unicode()), character);
    QCOMPARE(Windows1252::byteOf(char16_t(character)), byte);
    QCOMPARE(Windows1252::firstUnencodable(text), qsizetype(-1));
    QCOMPARE(Windows1252::encode(text), QByteArray(1, raw));
    // Among ASCII on both sides, where the codec takes its fast paths.
    const QString within = u"abcdefgh"_qs + text + u"ijklmnop"_qs;
    QByteArray appended("x");
    QCOMPARE(Windows1252::appendEncoded(appended, within), qsizetype(-1));
    QCOMPARE(appended, "x" + QByteArray("abcdefgh") + raw + "ijklmnop");
    QCOMPARE(Windows1252::decode(appended.sliced(1)), within);
}

void TestWindows1252::charactersWithoutAByte_data()
{
    QTest::addColumn<int>("character");
    // The C1 controls whose bytes hold other characters, the first beyond Latin-1, a dash and
    // a quote near the code page's own, the replacement character and a surrogate half.
    for (const int character : {0x80, 0x9F, 0x0100, 0x2015, 0x201F, 0xFFFD, 0xD800})
        QTest::addRow("U+%04X", character) << character;
}

void TestWindows1252::charactersWithoutAByte()
{
    QFETCH(int, character);
    const QString text = u"abcdefgh"_qs + QChar(char16_t(character)) + u"i"_qs;
    QCOMPARE(Windows1252::byteOf(char16_t(character)), -1);
    QCOMPARE(Windows1252::firstUnencodable(text), qsizetype(8));
    QByteArray appended("x");
    QCOMPARE(Windows1252::appendEncoded(appended, text), qsizetype(8));
    QCOMPARE(appended, QByteArray("x"));
}

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
