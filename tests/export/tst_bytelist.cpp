#include "asmoperand.h"
#include "bytelist.h"
#include "nasm.h"
#include "windows1252.h"

#include <QTest>

class TestByteList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void assemblesOperands_data();
    void assemblesOperands();
    void refusesWhatIsNoByteList_data();
    void refusesWhatIsNoByteList();
};

void TestByteList::initTestCase()
{
    QVERIFY2(!Nasm::program().isEmpty(), "nasm is not installed; ./dev.sh test installs it (Debian package nasm)");
}

// Every row is checked against NASM as well: the bytes it writes for "db operands", without a warning.
void TestByteList::assemblesOperands_data()
{
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("quoted text") << QStringLiteral("'Start'") << QByteArray("Start");
    QTest::newRow("empty quoted text") << QStringLiteral("''") << QByteArray();
    QTest::newRow("text with its closing byte") << QStringLiteral("'Start', 00h") << QByteArray("Start\0", 6);
    QTest::newRow("byte values between texts")
        << QStringLiteral("'Ein', 0Dh, 0Ah, 'Aus', 00h") << QByteArray("Ein\r\nAus\0", 9);
    QTest::newRow("lower-case hexadecimal") << QStringLiteral("'A', 0dh, 0ah, 'B'") << QByteArray("A\r\nB");
    QTest::newRow("upper-case suffix") << QStringLiteral("0DH, 0aH") << QByteArray("\r\n");
    QTest::newRow("decimal") << QStringLiteral("13, 10, 0, 255") << QByteArray("\r\n\0\xff", 4);
    QTest::newRow("leading zeros") << QStringLiteral("000FFh, 00255, 0h") << QByteArray("\xff\xff\0", 3);
    QTest::newRow("hexadecimal with letters after the first digit")
        << QStringLiteral("0B1h, 0d5h, 1Fh") << QByteArray("\xb1\xd5\x1f");
    QTest::newRow("apostrophe as byte value") << QStringLiteral("'Don', 27h, 't'") << QByteArray("Don't");
    QTest::newRow("commas and blanks inside quotes")
        << QStringLiteral("'a , b', 'x, 0Ah'") << QByteArray("a , bx, 0Ah");
    QTest::newRow("blanks around operands") << QStringLiteral("  'a'\t,13  ,\t'b'  ") << QByteArray("a\rb");
    QTest::newRow("no blanks at all") << QStringLiteral("'a',0,'b'") << QByteArray("a\0b", 3);
    QTest::newRow("quotes of another kind are text") << QStringLiteral("'\"x\"', '`;%'") << QByteArray("\"x\"`;%");
    QTest::newRow("Windows-1252 characters") << QStringLiteral("'Größe €'")
                                             << QByteArray("Gr\xf6\xdf"
                                                           "e \x80");
    QTest::newRow("empty texts around a value") << QStringLiteral("'', 27h, ''") << QByteArray("'");
    QTest::newRow("C prefix") << QStringLiteral("'A', 0x0D, 'B'") << QByteArray("A\rB");
    QTest::newRow("dollar prefix") << QStringLiteral("$0D") << QByteArray("\r");
    QTest::newRow("binary suffix") << QStringLiteral("1101b") << QByteArray("\r");
    QTest::newRow("short binary") << QStringLiteral("1b") << QByteArray("\x01");
    QTest::newRow("octal suffix") << QStringLiteral("15q") << QByteArray("\r");
    QTest::newRow("negative") << QStringLiteral("-1") << QByteArray("\xff");
    QTest::newRow("lowest byte value") << QStringLiteral("-255") << QByteArray("\x01");
    QTest::newRow("product") << QStringLiteral("2*5") << QByteArray("\n");
    QTest::newRow("sum") << QStringLiteral("1+1") << QByteArray("\x02");
    QTest::newRow("underscore in a number") << QStringLiteral("1_3") << QByteArray("\r");
    QTest::newRow("decimal prefix") << QStringLiteral("0d13") << QByteArray("\r");
    QTest::newRow("hexadecimal in a sum") << QStringLiteral("0Dh+0") << QByteArray("\r");
    QTest::newRow("parentheses") << QStringLiteral("(13)") << QByteArray("\r");
    QTest::newRow("complement") << QStringLiteral("~0F2h") << QByteArray("\r");
    QTest::newRow("double quotes") << QStringLiteral("\"B\"") << QByteArray("B");
    QTest::newRow("empty double quotes") << QStringLiteral("\"\"") << QByteArray();
    QTest::newRow("backquoted escape") << QStringLiteral("`\\n`") << QByteArray("\n");
    QTest::newRow("apostrophe in double quotes") << QStringLiteral("\"a'b\"") << QByteArray("a'b");
    QTest::newRow("apostrophe in backquotes") << QStringLiteral("`a'b`") << QByteArray("a'b");
    QTest::newRow("backslash in double quotes is itself") << QStringLiteral("\"\\n\"") << QByteArray("\\n");
    QTest::newRow("backquoted octal, hexadecimal and euro")
        << QStringLiteral("`\\101\\x42\\u20ac`") << QByteArray("AB\xe2\x82\xac");
    QTest::newRow("x suffix") << QStringLiteral("00X, 0x0, 0b0, $00, 0q") << QByteArray(5, '\0');
    QTest::newRow("character constant in a sum") << QStringLiteral("'a'+1") << QByteArray("b");
    QTest::newRow("texts as the export writes them")
        << QStringLiteral("'Menü', 00h, 'Ein', 00h") << QByteArray("Men\xfc\0Ein\0", 9);
    QTest::newRow("exported texts between blanks and tabs")
        << QStringLiteral("\t'a' ,00h\t, ''") << QByteArray("a\0", 2);
    QTest::newRow("00h in upper case") << QStringLiteral("'a', 00H") << QByteArray("a\0", 2);
    QTest::newRow("byte Windows-1252 leaves undefined") << QStringLiteral("'\u0081', 00h") << QByteArray("\x81\0", 2);
}

void TestByteList::assemblesOperands()
{
    QFETCH(QString, operands);
    QFETCH(QByteArray, bytes);

    const ByteList list = assembleByteList(operands);
    QVERIFY2(list.ok(), qPrintable(list.error));
    QCOMPARE(list.bytes, bytes);
    QCOMPARE(list.errorPosition, -1);

    ByteList failure;
    QCOMPARE(byteListLength(operands, &failure), bytes.size());
    QVERIFY(failure.ok());
    QCOMPARE(byteListLength(operands), bytes.size());

    // A quoted text alone takes a shortcut past the whole reader, which reads it alike.
    QByteArray read;
    for (const OperandList::Operand &operand : splitOperands(operands).operands) {
        const AsmOperand one = AsmOperandDetail::readWithoutShortcut(operand.text);
        read += one.kind == AsmOperand::Kind::Text ? one.bytes() : QByteArray(1, char(one.value));
    }
    QCOMPARE(read, bytes);

    // A reader of a whole file appends them to what it has read, in the bytes of the file.
    const QByteArray raw = Windows1252::encode(operands);
    QByteArray table("read");
    QVERIFY(appendByteList(operands, raw.constData(), table, failure));
    QCOMPARE(table, "read" + bytes);

    const Nasm::Result nasm = Nasm::assemble("db " + raw + "\n");
    QVERIFY2(nasm.ok && nasm.messages.isEmpty(), qPrintable(nasm.messages));
    QCOMPARE(nasm.binary, bytes);
}

void TestByteList::refusesWhatIsNoByteList_data()
{
    QTest::addColumn<QString>("operands");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qsizetype>("position");

    const auto row = [](const char *name, const char16_t *operands, const char16_t *error, qsizetype position) {
        QTest::newRow(name) << QString::fromUtf16(operands) << QString::fromUtf16(error) << position;
    };
    row("empty", u"", u"Die Liste enthält keinen Operanden.", 0);
    row("blanks only", u"  ", u"Die Liste enthält keinen Operanden.", 2);
    row("quote never closed", u"'Ja', 'nein", u"Ein Text in Apostrophen wird nicht geschlossen.", 6);
    row("double quote never closed", u"'Ja', \"nein", u"Ein Text in „\"“ wird nicht geschlossen.", 6);
    row("lone quote", u"'", u"Ein Text in Apostrophen wird nicht geschlossen.", 0);
    row("text after closing quote", u"'Don't'", u"Nach dem Text in Apostrophen „'Don'“ folgt kein Komma.", 5);
    row("text after double quotes", u"\"a\" b", u"Nach dem Text „\"a\"“ folgt kein Komma.", 4);
    row("value after a sum", u"1+1 2", u"Nach dem Bytewert „1+1“ folgt kein Komma.", 4);
    row("two quoted texts without comma", u"'''", u"Nach dem Text in Apostrophen „''“ folgt kein Komma.", 2);
    row("quote right after a text", u"'Ja''", u"Nach dem Text in Apostrophen „'Ja'“ folgt kein Komma.", 4);
    row("text after a byte value", u"0Ah x", u"Nach dem Bytewert „0Ah“ folgt kein Komma.", 4);
    row("quote after a byte value", u"'x', 0Ah'", u"Nach dem Bytewert „0Ah“ folgt kein Komma.", 8);
    row("byte value above 255", u"'a', 256", u"Der Bytewert „256“ ist größer als 255.", 5);
    row("hexadecimal above 255", u"100h", u"Der Bytewert „100h“ ist größer als 255.", 0);
    row("sum above 255", u"255+1", u"Der Bytewert „255+1“ ist größer als 255.", 0);
    row("below -256", u"-257", u"Der Bytewert „-257“ ist kleiner als -256; ein Byte fasst ihn nicht.", 0);
    row("character constant of two", u"'ab'+0", u"Der Bytewert „'ab'+0“ ist größer als 255.", 0);
    row("huge value", u"99999999999999999999", u"Die Zahl „99999999999999999999“ passt nicht in 64 Bit.", 0);
    const char16_t *const name = u"ist ein Name, kein Bytewert; ein Bytewert steht als Zahl (0Dh, 13, 0x0D) oder als "
                                 "Zeichen in Anführungszeichen.";
    QTest::newRow("hexadecimal without leading digit")
        << QStringLiteral("0Ah, Ah") << u"„Ah“ "_qs + QString::fromUtf16(name) << qsizetype(5);
    QTest::newRow("label") << QStringLiteral("'a', Weiter") << u"„Weiter“ "_qs + QString::fromUtf16(name)
                           << qsizetype(5);
    row("label in a sum", u"Weiter+1",
        u"„Weiter+1“ hängt von einem Namen ab, dessen Wert erst der Assembler kennt; ein Bytewert steht als Zahl "
        "(0Dh, 13) oder als Zeichen in Anführungszeichen.",
        0);
    row("hexadecimal without suffix", u"0A", u"„0A“ ist keine Zahl, wie ein Assembler sie liest.", 0);
    row("floating-point number", u"1.5",
        u"„1.5“ ist eine Gleitkommazahl; der Assembler schreibt ihre Bits, nicht ihren Wert. Ein Wert ist eine ganze "
        "Zahl.",
        0);
    row("address here", u"'a', $",
        u"„$“ ist die Adresse, an der der Assembler gerade schreibt, kein Name einer Routine.", 5);
    row("semicolon outside quotes", u"'a' ; b",
        u"Das Semikolon außerhalb von Anführungszeichen beginnt einen Kommentar; als Zeichen steht es in "
        "Anführungszeichen („';'“).",
        4);
    row("comma first", u", 'a'", u"Vor dem ersten Komma fehlt ein Operand.", 0);
    row("two commas", u"'a',, 'b'", u"Nach dem Komma fehlt ein Operand.", 4);
    row("trailing comma", u"'a', ", u"Nach dem Komma fehlt ein Operand.", 5);
    row("trailing comma after 00h", u"'a', 00h,", u"Nach dem Komma fehlt ein Operand.", 9);
    row("text after 00h", u"00h 'a'", u"Nach dem Bytewert „00h“ folgt kein Komma.", 4);
    row("00h followed by a name", u"00h, 00hx", u"„00hx“ ist keine Zahl, wie ein Assembler sie liest.", 5);
    row("character without a Windows-1252 byte", u"'a', 'Ω'", u"Das Zeichen „Ω“ gibt es in Windows-1252 nicht.", 6);
    row("character beyond 16 bits", u"'😀'", u"Das Zeichen „😀“ gibt es in Windows-1252 nicht.", 1);
    QTest::newRow("long culprit shortened")
        << QString(100, u'x')
        << QStringLiteral("„%1…“ ist ein Name, kein Bytewert; ein Bytewert steht als Zahl (0Dh, 13, 0x0D) oder als "
                          "Zeichen in Anführungszeichen.")
               .arg(QString(40, u'x'))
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
    QVERIFY(list.bytes.isEmpty());

    ByteList failure;
    QCOMPARE(byteListLength(operands, &failure), -1);
    QCOMPARE(failure.error, error);
    QCOMPARE(failure.errorPosition, position);
    QCOMPARE(byteListLength(operands), -1);

    // A file's bytes have a character each; the bytes read before stay as they were.
    if (Windows1252::firstUnencodable(operands) < 0) {
        const QByteArray raw = Windows1252::encode(operands);
        QByteArray table("read");
        ByteList appended;
        QVERIFY(!appendByteList(operands, raw.constData(), table, appended));
        QCOMPARE(table, QByteArray("read"));
        QCOMPARE(appended.error, error);
        QCOMPARE(appended.errorPosition, position);
    }
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_GUILESS_MAIN(TestByteList)
#include "tst_bytelist.moc"
