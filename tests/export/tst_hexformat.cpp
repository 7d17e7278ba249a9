/*
 * Checks the conversion of integers to hexadecimal text in two forms: as a QString through toBase
 * and formatHex, and as raw characters through writeHexDigits. Tables of literal strings pin down
 * the QString functions. The byte writer is compared with formatHex itself over a wide range of
 * values, so its result is only as well founded as those tables. Qt Test runs a slot once for each
 * row added by the slot of the same name with _data.
 */
#include "hexformat.h"

#include <QTest>

#include <limits>

class TestHexFormat : public QObject
{
    Q_OBJECT

private slots:
    void formatsEveryWidthCode_data();
    void formatsEveryWidthCode();
    void toBaseInOtherBases_data();
    void toBaseInOtherBases();
    void writesTheFixedWidthsAsBytes_data();
    void writesTheFixedWidthsAsBytes();
};

void TestHexFormat::formatsEveryWidthCode_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("byte");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("even");

    const auto row =
        [](qint32 value, const char16_t *digits, const char16_t *byte, const char16_t *word, const char16_t *even) {
        // The streamed values must follow the order and types of the columns above. The value is
        // also the row's name, so a failure shows its number.
        QTest::addRow("%d", value) << value << QString::fromUtf16(digits) << QString::fromUtf16(byte)
                                   << QString::fromUtf16(word) << QString::fromUtf16(even);
    };
    // Zero and negative values have no digits of their own; the padding alone makes "00" and
    // "0000".
    row(0, u"", u"00", u"0000", u"00");
    row(-5, u"", u"00", u"0000", u"00");
    row(5, u"5", u"05", u"0005", u"05");
    row(10, u"A", u"0A", u"000A", u"0A");
    row(15, u"F", u"0F", u"000F", u"0F");
    row(16, u"10", u"10", u"0010", u"10");
    row(255, u"FF", u"FF", u"00FF", u"FF");
    // 256 is 100 in hexadecimal: "B" keeps the low two digits, "W" pads to four, and the empty
    // code adds one zero to make the count even.
    row(256, u"100", u"00", u"0100", u"0100");
    row(291, u"123", u"23", u"0123", u"0123");
    row(4095, u"FFF", u"FF", u"0FFF", u"0FFF");
    row(4096, u"1000", u"00", u"1000", u"1000");
    row(32767, u"7FFF", u"FF", u"7FFF", u"7FFF");
    row(65535, u"FFFF", u"FF", u"FFFF", u"FFFF");
    // The first value with five digits: "W" drops the leading 1, while the empty code keeps them
    // all and pads to six.
    row(65536, u"10000", u"00", u"0000", u"010000");
    row(74565, u"12345", u"45", u"2345", u"012345");
    row(std::numeric_limits<qint32>::max(), u"7FFFFFFF", u"FF", u"FFFF", u"7FFFFFFF");
}

void TestHexFormat::formatsEveryWidthCode()
{
    QFETCH(qint32, value);
    QFETCH(QString, digits);
    QFETCH(QString, byte);
    QFETCH(QString, word);
    QFETCH(QString, even);

    QCOMPARE(toBase(value, 16), digits);
    QCOMPARE(formatHex(value, QStringLiteral("B")), byte);
    QCOMPARE(formatHex(value, QStringLiteral("F")), byte);
    QCOMPARE(formatHex(value, QStringLiteral("W")), word);
    QCOMPARE(formatHex(value, QString()), even);
    // The codes are case-sensitive: anything else gives the bare digits.
    for (const QString &other : {QStringLiteral("b"), QStringLiteral("w"), QStringLiteral("X"), QStringLiteral("BW")})
        QCOMPARE(formatHex(value, other), digits);
}

void TestHexFormat::toBaseInOtherBases_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<qint16>("base");
    QTest::addColumn<QString>("digits");

    QTest::newRow("binary") << 10 << qint16(2) << QStringLiteral("1010");
    QTest::newRow("octal") << 255 << qint16(8) << QStringLiteral("377");
    QTest::newRow("decimal") << 4711 << qint16(10) << QStringLiteral("4711");
    // A base that cannot be used gives an empty string, whatever the value.
    QTest::newRow("base 1 has no digits") << 5 << qint16(1) << QString();
    QTest::newRow("base 0 has no digits") << 5 << qint16(0) << QString();
    QTest::newRow("base 17 has no digits") << 5 << qint16(17) << QString();
}

void TestHexFormat::toBaseInOtherBases()
{
    QFETCH(qint32, value);
    QFETCH(qint16, base);
    QFETCH(QString, digits);

    QCOMPARE(toBase(value, base), digits);
}

void TestHexFormat::writesTheFixedWidthsAsBytes_data()
{
    QTest::addColumn<QString>("widthCode");
    QTest::addColumn<int>("width");

    QTest::newRow("B") << QStringLiteral("B") << 2;
    QTest::newRow("W") << QStringLiteral("W") << 4;
}

// The export writes its numbers as bytes; they have to be formatHex's digits, for every value
// a table holds and for those beyond, whose higher digits are dropped.
void TestHexFormat::writesTheFixedWidthsAsBytes()
{
    QFETCH(QString, widthCode);
    QFETCH(int, width);

    QList<qint32> values{std::numeric_limits<qint32>::min(), -65536, -1, std::numeric_limits<qint32>::max(), 0x12345678};
    // The range runs past 0xFFFF, so that the four-digit field wraps from FFFF to 0000 within it.
    for (qint32 value = -16; value <= 0x10010; ++value)
        values.append(value);
    for (const qint32 value : values) {
        // Five marks and a terminating zero. The field starts at index 1: width 4 fills 1 to 4 and
        // leaves the zero at 5, width 2 leaves the mark at 3.
        char bytes[6] = "#####";
        const char *end = writeHexDigits(bytes + 1, value, width);
        QCOMPARE(end - bytes, 1 + width);
        QCOMPARE(QString::fromLatin1(bytes + 1, width), formatHex(value, widthCode));
        // Nothing around the field is touched.
        QCOMPARE(bytes[0], '#');
        QCOMPARE(bytes[1 + width], width == 4 ? '\0' : '#');
    }
}

QTEST_APPLESS_MAIN(TestHexFormat)
#include "tst_hexformat.moc"
