/*
 * Checks how a comma-separated list of assembler operands, quoted texts and byte values, is turned
 * into bytes. One table holds lists that must assemble, the other lists that must be refused with
 * an exact German message and position. Both tests put the same input through assembleByteList and
 * byteListLength, so the two functions cannot drift apart on result, error or position.
 */
#include "bytelist.h"

#include <QTest>

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two names
// must change together.
class TestByteList : public QObject
{
    Q_OBJECT

private slots:
    void assemblesOperands_data();
    void assemblesOperands();
    void refusesWhatIsNoByteList_data();
    void refusesWhatIsNoByteList();
};

void TestByteList::assemblesOperands_data()
{
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("quoted text") << QStringLiteral("'Start'") << QByteArray("Start");
    // An empty text is still an operand: it succeeds with length 0, whereas a list without
    // operands fails with -1.
    QTest::newRow("empty quoted text") << QStringLiteral("''") << QByteArray();
    // The explicit size keeps the 00h, since QByteArray would otherwise stop at the first zero
    // byte: five letters and the zero make 6.
    QTest::newRow("text with its closing byte") << QStringLiteral("'Start', 00h") << QByteArray("Start\0", 6);
    QTest::newRow("byte values between texts")
        << QStringLiteral("'Ein', 0Dh, 0Ah, 'Aus', 00h") << QByteArray("Ein\r\nAus\0", 9);
    QTest::newRow("lower-case hexadecimal") << QStringLiteral("'A', 0dh, 0ah, 'B'") << QByteArray("A\r\nB");
    QTest::newRow("upper-case suffix") << QStringLiteral("0DH, 0aH") << QByteArray("\r\n");
    QTest::newRow("decimal") << QStringLiteral("13, 10, 0, 255") << QByteArray("\r\n\0\xff", 4);
    QTest::newRow("leading zeros") << QStringLiteral("000FFh, 00255, 0h") << QByteArray("\xff\xff\0", 3);
    // The h suffix decides the base, so 0B1h is the byte B1 and not a binary number with a prefix.
    QTest::newRow("hexadecimal with letters after the first digit")
        << QStringLiteral("0B1h, 0d5h, 1Fh") << QByteArray("\xb1\xd5\x1f");
    QTest::newRow("apostrophe as byte value") << QStringLiteral("'Don', 27h, 't'") << QByteArray("Don't");
    QTest::newRow("commas and blanks inside quotes")
        << QStringLiteral("'a , b', 'x, 0Ah'") << QByteArray("a , bx, 0Ah");
    QTest::newRow("blanks around operands") << QStringLiteral("  'a'\t,13  ,\t'b'  ") << QByteArray("a\rb");
    QTest::newRow("no blanks at all") << QStringLiteral("'a',0,'b'") << QByteArray("a\0b", 3);
    QTest::newRow("quotes of another kind are text") << QStringLiteral("'\"x\"', '`;%'") << QByteArray("\"x\"`;%");
    // The literal is split after \xdf because the following e is a hexadecimal digit and would be
    // read as part of the escape.
    QTest::newRow("Windows-1252 characters") << QStringLiteral("'Größe €'")
                                             << QByteArray("Gr\xf6\xdf"
                                                           "e \x80");
    QTest::newRow("empty texts around a value") << QStringLiteral("'', 27h, ''") << QByteArray("'");
}

void TestByteList::assemblesOperands()
{
    QFETCH(QString, operands);
    QFETCH(QByteArray, bytes);

    const ByteList list = assembleByteList(operands);
    QVERIFY2(list.ok(), qPrintable(list.error));
    QCOMPARE(list.bytes, bytes);
    QCOMPARE(list.errorPosition, -1);

    // The second argument is optional; on success it must hold no error, and the length must be
    // the same with and without it.
    ByteList failure;
    QCOMPARE(byteListLength(operands, &failure), bytes.size());
    QVERIFY(failure.ok());
    QCOMPARE(byteListLength(operands), bytes.size());
}

void TestByteList::refusesWhatIsNoByteList_data()
{
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qsizetype>("position");

    // The typed position parameter turns plain integers into the qsizetype that the column
    // demands.
    const auto row = [](const char *name, const char16_t *operands, const char16_t *error, qsizetype position) {
        QTest::newRow(name) << QString::fromUtf16(operands) << QString::fromUtf16(error) << position;
    };
    row("empty", u"", u"Die Liste enthält keinen Operanden.", 0);
    // With nothing left to point at, the position is the end of the input, here 2 after two
    // blanks.
    row("blanks only", u"  ", u"Die Liste enthält keinen Operanden.", 2);
    row("quote never closed", u"'Ja', 'nein", u"Ein Text in Apostrophen wird nicht geschlossen.", 6);
    row("lone quote", u"'", u"Ein Text in Apostrophen wird nicht geschlossen.", 0);
    // The apostrophe in Don't closes the text, so the error points at the t behind it, index 5.
    row("text after closing quote", u"'Don't'", u"Nach dem Text in Apostrophen „'Don'“ folgt kein Komma.", 5);
    row("two quoted texts without comma", u"'''", u"Nach dem Text in Apostrophen „''“ folgt kein Komma.", 2);
    row("quote right after a text", u"'Ja''", u"Nach dem Text in Apostrophen „'Ja'“ folgt kein Komma.", 4);
    row("text after a byte value", u"0Ah x", u"Nach dem Bytewert „0Ah“ folgt kein Komma.", 4);
    row("quote after a byte value", u"'x', 0Ah'", u"Nach dem Bytewert „0Ah“ folgt kein Komma.", 8);
    row("byte value above 255", u"'a', 256", u"Der Bytewert „256“ ist größer als 255.", 5);
    row("hexadecimal above 255", u"100h", u"Der Bytewert „100h“ ist größer als 255.", 0);
    // Twenty nines exceed even 64 bits; the value must be reported as too large, not wrap round
    // into range.
    row("huge value", u"99999999999999999999", u"Der Bytewert „99999999999999999999“ ist größer als 255.", 0);
    row("hexadecimal without leading digit", u"0Ah, Ah", u"„Ah“ ist weder ein Text in Apostrophen noch ein Bytewert.",
        5);
    row("label", u"'a', Weiter", u"„Weiter“ ist weder ein Text in Apostrophen noch ein Bytewert.", 5);
    row("binary suffix", u"1b", u"„1b“ ist weder ein Text in Apostrophen noch ein Bytewert.", 0);
    row("C prefix", u"0x0A", u"„0x0A“ ist weder ein Text in Apostrophen noch ein Bytewert.", 0);
    row("negative", u"-1", u"„-1“ ist weder ein Text in Apostrophen noch ein Bytewert.", 0);
    row("double quotes", u"\"a\"", u"„\"a\"“ ist weder ein Text in Apostrophen noch ein Bytewert.", 0);
    row("comma first", u", 'a'", u"Vor dem ersten Komma fehlt ein Operand.", 0);
    // The position is that of the second comma, index 4, where an operand should have begun.
    row("two commas", u"'a',, 'b'", u"Nach dem Komma fehlt ein Operand.", 4);
    row("trailing comma", u"'a', ", u"Nach dem Komma fehlt ein Operand.", 5);
    row("character without a Windows-1252 byte", u"'a', 'Ω'", u"Das Zeichen „Ω“ gibt es in Windows-1252 nicht.", 6);
    // The character takes two UTF-16 units, and the message must name it whole instead of half a
    // surrogate pair.
    row("character beyond 16 bits", u"'😀'", u"Das Zeichen „😀“ gibt es in Windows-1252 nicht.", 1);
    // The message quotes only the first 40 of the 100 characters, then an ellipsis. The zero is
    // cast because QTest checks the type of each value against its column.
    QTest::newRow("long culprit shortened")
        << QString(100, u'x')
        << QStringLiteral("„%1…“ ist weder ein Text in Apostrophen noch ein Bytewert.").arg(QString(40, u'x'))
        << qsizetype(0);
}

void TestByteList::refusesWhatIsNoByteList()
{
    QFETCH(QString, operands);
    QFETCH(QString, error);
    QFETCH(qsizetype, position);

    const ByteList list = assembleByteList(operands);
    QVERIFY(!list.ok());
    QCOMPARE(list.error, error);
    QCOMPARE(list.errorPosition, position);
    // A failure leaves no partial result: for 'a', 256 even the valid first operand yields no
    // byte.
    QVERIFY(list.bytes.isEmpty());

    ByteList failure;
    QCOMPARE(byteListLength(operands, &failure), -1);
    QCOMPARE(failure.error, error);
    QCOMPARE(failure.errorPosition, position);
    // Without an error object, -1 alone tells the caller of the failure.
    QCOMPARE(byteListLength(operands), -1);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_GUILESS_MAIN(TestByteList)
#include "tst_bytelist.moc"
