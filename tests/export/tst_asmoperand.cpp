#include "asmoperand.h"
#include "nasm.h"

#include <QRandomGenerator>
#include <QTest>

// Lets the kind travel through Qt's meta-type system, which stores the table cells that addColumn
// declares and QFETCH reads back. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(AsmOperand::Kind)

namespace {

// What NASM makes of "dw operand": the bytes, and whether it refused the line or warned.
struct NasmWord
{
    // Output in memory order, low byte first. A text is filled up to whole words, so 'abc' gives
    // four bytes, the last one 0.
    QByteArray bytes;
    // Joins two outcomes that the tests don't tell apart: a failed run, and a successful one that
    // printed any message at all.
    bool refusedOrWarned = false;
    QString messages;
};

// The names the rows use, each a routine at an address of its own far above any menu number,
// as the device's program defines them.
const char *const routineNames[] = {"MessU",
                                    "MessI",
                                    "Init",
                                    "R\xfc"
                                    "ck",
                                    "kehr",
                                    "x",
                                    "y",
                                    "a",
                                    "b",
                                    "U",
                                    "Mess",
                                    "RU",
                                    "R",
                                    "T",
                                    "c8",
                                    "_1",
                                    "xxxxh",
                                    "$ax"};

QByteArray routineDefinitions()
{
    QByteArray definitions;
    int address = 0x4000;
    for (const char *name : routineNames)
        definitions += QByteArray(name) + " equ " + QByteArray::number(address++) + "\n";
    return definitions;
}

NasmWord nasmWord(const QString &operand)
{
    const Nasm::Result result = Nasm::assemble(routineDefinitions() + "dw " + operand.toLatin1() + "\n");
    return {result.binary, !result.ok || !result.messages.isEmpty(), result.messages};
}

} // namespace

class TestAsmOperand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsOperandsAsTheAssembler_data();
    void readsOperandsAsTheAssembler();
    void refusesWhatNoAssemblerReads_data();
    void refusesWhatNoAssemblerReads();
    void splitsOperandsOutsideQuotes_data();
    void splitsOperandsOutsideQuotes();
    void tellsPlainSymbols_data();
    void tellsPlainSymbols();
    void tellsNamesThatAreNoSymbols_data();
    void tellsNamesThatAreNoSymbols();
    void shortcutReadsAsTheWholeReader_data();
    void shortcutReadsAsTheWholeReader();
    void writesPlainNamesAsTheyAreTold_data();
    void writesPlainNamesAsTheyAreTold();
    void namesWhatAReservedNameIs_data();
    void namesWhatAReservedNameIs();
    void acceptsOnlyWhatTheAssemblerWritesAsMeant_data();
    void acceptsOnlyWhatTheAssemblerWritesAsMeant();
};

// Qt Test runs this before the other tests and skips them all if it fails, so a missing assembler
// shows up as one clear message instead of a failure in row after row.
void TestAsmOperand::initTestCase()
{
    QVERIFY2(!Nasm::program().isEmpty(), "nasm is not installed; ./dev.sh test installs it (Debian package nasm)");
}

// Every row is checked against NASM as well: the word it writes for "dw operand", and whether
// it warns that the value exceeds a word.
void TestAsmOperand::readsOperandsAsTheAssembler_data()
{
    QTest::addColumn<QString>("operand");
    QTest::addColumn<AsmOperand::Kind>("kind");
    QTest::addColumn<qint64>("value");

    const auto number = [](const char *name, const char16_t *operand, qint64 value) {
        QTest::newRow(name) << QString::fromUtf16(operand) << AsmOperand::Kind::Number << value;
    };
    const auto text = [](const char *name, const char16_t *operand, qint64 value) {
        QTest::newRow(name) << QString::fromUtf16(operand) << AsmOperand::Kind::Text << value;
    };
    const auto unknown = [](const char *name, const char16_t *operand) {
        QTest::newRow(name) << QString::fromUtf16(operand) << AsmOperand::Kind::Unknown << qint64(0);
    };

    number("decimal", u"200", 200);
    number("decimal with leading zero", u"0200", 200);
    number("decimal suffix", u"0200d", 200);
    number("decimal suffix t", u"200T", 200);
    number("decimal prefix", u"0d200", 200);
    number("decimal prefix t", u"0t200", 200);
    number("hexadecimal suffix", u"0c8h", 200);
    number("hexadecimal suffix upper case", u"0C8H", 200);
    number("hexadecimal dollar", u"$0c8", 200);
    number("hexadecimal 0x", u"0xc8", 200);
    number("hexadecimal 0X upper case", u"0XC8", 200);
    number("hexadecimal 0h prefix", u"0hc8", 200);
    number("octal q", u"310q", 200);
    number("octal o", u"310O", 200);
    number("octal 0o", u"0o310", 200);
    number("octal 0q", u"0q310", 200);
    number("binary b", u"11001000b", 200);
    number("binary with underscore", u"1100_1000b", 200);
    number("binary y", u"1100_1000y", 200);
    number("binary 0b", u"0b1100_1000", 200);
    number("binary 0Y", u"0Y1100_1000", 200);
    number("underscores in hexadecimal", u"0_1h", 1);
    number("zero", u"0", 0);
    number("zero hexadecimal", u"00h", 0);
    number("zero of three digits", u"000h", 0);
    number("zero 0x0", u"0x0", 0);
    number("0b alone is binary zero", u"0b", 0);
    number("0d alone is decimal zero", u"0d", 0);
    number("0Dh: the suffix's base beats the prefix's", u"0Dh", 13);
    number("0bh is hexadecimal", u"0bh", 11);
    number("0x1b: the prefix's base beats the suffix's", u"0x1b", 27);
    number("0e5h is no exponent", u"0e5h", 0xE5);
    number("menu number as the export writes it", u"0002h", 2);
    number("lower-case digit", u"000ah", 10);
    number("upper-case suffix", u"0001H", 1);
    number("largest word", u"0FFFFh", 0xFFFF);
    number("blanks around", u" \t0Ah\t ", 10);
    number("sum", u"1+1", 2);
    number("difference below zero", u"1-2", -1);
    number("product before sum", u"2*3+4", 10);
    number("parentheses", u"(1+1)*3", 6);
    number("division", u"7/2", 3);
    number("remainder", u"7 % 3", 1);
    number("signed division", u"7//-2", -3);
    number("signed remainder", u"7 %% -2", 1);
    number("unsigned division of a negative", u"-7/2", 0x7FFFFFFFFFFFFFFC);
    number("complement", u"~0", -1);
    number("complement with a blank", u"~ 1", -2);
    number("negation twice", u"--1", 1);
    number("logical not", u"!0", 1);
    number("shift left", u"1<<4", 16);
    number("shift right", u"100h>>4", 16);
    number("shift right keeping the sign", u"-8>>>1", -4);
    number("shift by the count's low six bits", u"1<<65", 2);
    number("shift right by 64 is by 0", u"8>>64", 8);
    number("sign before a text in parentheses", u"-('b')", -98);
    number("sign before a text later on", u"1+-'b'", -97);
    number("shift after sum", u"1 << 2 + 1", 8);
    number("exclusive or", u"5^3", 6);
    number("or", u"5|2", 7);
    number("and", u"6&3", 2);
    number("and before or", u"6 & 3 | 8", 10);
    number("comparison", u"2 == 2", 1);
    number("less than, signed", u"-1 < 1", 1);
    number("logical or", u"0 || 3", 1);
    number("condition", u"1 ? 3 : 4", 3);
    number("character constant in a sum", u"'q'+1", 114);
    number("two characters in parentheses", u"('ab')", 0x6261);
    number("value above a word", u"10000h", 0x10000);
    number("largest 64-bit number", u"0FFFFFFFFFFFFFFFFh", -1);
    number("three characters in a sum", u"'abc'+0", 0x636261);
    number("symbols that cancel", u"MessU-MessU", 0);
    number("a symbol times 0", u"Init*0", 0);
    number("a symbol times 2 to the 64th wraps to 0", u"MessU*100000000h*100000000h", 0);
    number("a symbol and 0", u"MessU & 0", 0);
    number("a symbol compared with itself", u"MessU == MessU", 1);
    number("false and a symbol", u"0 && MessU", 0);
    number("true or a symbol", u"1 || MessU", 1);
    number("condition of known value over symbols", u"0 ? MessU : 7", 7);
    number("sum of symbols that cancels", u"MessU+MessI-MessU-MessI+3", 3);
    number("hexadecimal with x suffix", u"00X", 0);
    number("octal 0q alone", u"0q", 0);
    number("binary 0b0", u"0b0", 0);
    number("dollar hexadecimal zero", u"$00", 0);
    number("complement of a symbol's negation cancels", u"~MessU + MessU", -1);
    number("instruction name as character constant", u"'mov'+0", 0x766F6D);

    text("one character", u"'q'", 113);
    text("two characters", u"'ab'", 0x6261);
    text("double quotes", u"\"ab\"", 0x6261);
    text("backquotes with an escape", u"`a\\n`", 0x0A61);
    text("backquoted hexadecimal escape", u"`\\x41`", 0x41);
    text("semicolon inside quotes", u"';'", 59);
    text("comma inside quotes", u"\"a,b\"", 0x622C61);
    text("empty text", u"''", 0);
    text("three characters", u"'abc'", 0x636261);

    unknown("label", u"Init");
    unknown("label with offset", u"Init+2");
    unknown("placeholder", u"xxxxh");
    unknown("symbol with an escaped register name", u"$ax");
    unknown("sum of two symbols", u"MessU+MessI");
    unknown("symbol shifted left", u"MessU << 1");
    unknown("symbol or-ed with a number", u"MessU | 1");
    unknown("symbol masked with a large mask", u"MessU & 0FFFFh");
    unknown("symbol over a divisor", u"MessU / 2");
    unknown("negated symbol", u"-MessU");
    unknown("symbol in parentheses", u"(MessU)");
    unknown("condition of known value picking a symbol", u"1 ? MessU : 7");
    unknown("escaped name", u"$c8");
    unknown("underscore first", u"_1");
    unknown("names with umlauts, or-ed", u"Rück|kehr");
}

void TestAsmOperand::readsOperandsAsTheAssembler()
{
    QFETCH(QString, operand);
    QFETCH(AsmOperand::Kind, kind);
    QFETCH(qint64, value);

    const AsmOperand read = readOperand(operand);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.kind, kind);
    const NasmWord nasm = nasmWord(operand);
    if (kind == AsmOperand::Kind::Unknown) {
        // One word, without a warning, whatever the routines' addresses.
        QVERIFY2(!nasm.refusedOrWarned, qPrintable(nasm.messages));
        QCOMPARE(nasm.bytes.size(), 2);
        return;
    }
    QCOMPARE(read.value, value);

    if (kind == AsmOperand::Kind::Text) {
        QByteArray bytes = read.bytes();
        if (bytes.size() % 2)
            bytes += '\0';
        QCOMPARE(nasm.bytes, bytes);
        QCOMPARE(read.isKnownWord(), bytes.size() == 2);
        return;
    }
    QVERIFY(read.isKnownWord());
    QCOMPARE(nasm.bytes.size(), 2);
    QCOMPARE(quint16(quint8(nasm.bytes[0]) | quint8(nasm.bytes[1]) << 8), read.word());
    QCOMPARE(nasm.refusedOrWarned, !read.fitsWord());
}

void TestAsmOperand::refusesWhatNoAssemblerReads_data()
{
    QTest::addColumn<QString>("operand");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<QString>("error");
    // NASM lets a few of them pass, reading less than is written.
    QTest::addColumn<bool>("nasmRefuses");

    QTest::newRow("empty") << QString() << qsizetype(0) << QStringLiteral("Der Operand fehlt.") << true;
    QTest::newRow("blanks only") << QStringLiteral(" \t") << qsizetype(0) << QStringLiteral("Der Operand fehlt.")
                                 << true;
    QTest::newRow("hexadecimal without suffix")
        << QStringLiteral("0A") << qsizetype(0) << QStringLiteral("„0A“ ist keine Zahl, wie ein Assembler sie liest.")
        << true;
    QTest::newRow("binary suffix after a hexadecimal digit")
        << QStringLiteral("0AB") << qsizetype(0) << QStringLiteral("„0AB“ ist keine Zahl, wie ein Assembler sie liest.")
        << true;
    QTest::newRow("9 in an octal number")
        << QStringLiteral("09q") << qsizetype(0) << QStringLiteral("„09q“ ist keine Zahl, wie ein Assembler sie liest.")
        << true;
    QTest::newRow("letters after digits")
        << QStringLiteral("12abc") << qsizetype(0)
        << QStringLiteral("„12abc“ ist keine Zahl, wie ein Assembler sie liest.") << true;
    QTest::newRow("two radix letters") << QStringLiteral("0dd") << qsizetype(0)
                                       << QStringLiteral("„0dd“ ist keine Zahl, wie ein Assembler sie liest.") << true;
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << qsizetype(0)
                                    << QStringLiteral("Die Zahl „99999999999999999999“ passt nicht in 64 Bit.") << true;
    QTest::newRow("division by zero") << QStringLiteral("1/0") << qsizetype(1) << QStringLiteral("„/“ teilt durch 0.")
                                      << true;
    QTest::newRow("remainder of zero") << QStringLiteral("5 % 0") << qsizetype(2)
                                       << QStringLiteral("„%“ teilt durch 0.") << true;
    QTest::newRow("operator at the end") << QStringLiteral("1 +") << qsizetype(3)
                                         << QStringLiteral("Nach „+“ fehlt ein Wert.") << true;
    QTest::newRow("operator first") << QStringLiteral("* 2") << qsizetype(0)
                                    << QStringLiteral("Vor „*“ fehlt ein Wert.") << true;
    QTest::newRow("parenthesis never closed")
        << QStringLiteral("(1") << qsizetype(2) << QStringLiteral("Die Klammer „(“ wird nicht geschlossen.") << true;
    QTest::newRow("quote never closed") << QStringLiteral("'abc") << qsizetype(0)
                                        << QStringLiteral("Der Text in „'“ wird nicht geschlossen.") << true;
    QTest::newRow("character constant of nine")
        << QStringLiteral("'abcdefghi'+0") << qsizetype(0)
        << QStringLiteral("Die Zeichenkonstante „'abcdefghi'“ hat mehr als acht "
                          "Zeichen.")
        << true;
    QTest::newRow("remainder without a blank")
        << QStringLiteral("7%3") << qsizetype(1)
        << QStringLiteral("„%3“ liest ein Assembler als Makroparameter, nicht als "
                          "Rest einer Division; mit Leerzeichen: „% 3“.")
        << true;
    QTest::newRow("character no assembler reads")
        << QStringLiteral("1 # 2") << qsizetype(2) << QStringLiteral("Das Zeichen „#“ liest ein Assembler hier nicht.")
        << true;
    QTest::newRow("two values without a comma")
        << QStringLiteral("0 0") << qsizetype(2)
        << QStringLiteral(
               "Vor „0“ fehlt ein Komma oder ein Rechenzeichen; der Assembler schriebe nur, was davor steht.")
        << false;
    QTest::newRow("two texts without a comma")
        << QStringLiteral("'a''b'") << qsizetype(3)
        << QStringLiteral(
               "Vor „'b'“ fehlt ein Komma oder ein Rechenzeichen; der Assembler schriebe nur, was davor steht.")
        << false;
    QTest::newRow("parenthesis closing nothing")
        << QStringLiteral("1)") << qsizetype(1) << QStringLiteral("Die Klammer „)“ schließt keine geöffnete.") << false;

    // What NASM refuses, or assembles without a word as meant: each refused with the reason at
    // its place.
    const auto row = [](const char *operand, qsizetype position, const char16_t *reason, bool nasmRefuses) {
        QTest::newRow(operand) << QString::fromUtf8(operand) << position << QString::fromUtf16(reason) << nasmRefuses;
    };
    const char16_t *const noNumber = u"ist keine Zahl, wie ein Assembler sie liest.";
    const char16_t *const noComma = u"fehlt ein Komma oder ein Rechenzeichen; der Assembler schriebe nur";
    const char16_t *const register_ = u"ist ein Register des Prozessors, kein Name einer Routine";
    const char16_t *const size = u"ist eine Größenangabe des Assemblers, kein Wert";
    const char16_t *const keyword = u"ist ein Schlüsselwort des Assemblers, kein Name einer Routine";
    const char16_t *const small = u"macht aus Namen einen Wahrheitswert oder einen anderen kleinen Wert";
    row("0A", 0, noNumber, true);
    row("0AB", 0, noNumber, true);
    row("1abc", 0, noNumber, true);
    row("0xxxxh", 0, noNumber, true);
    row("$0ABCDh", 0, noNumber, true);
    row("ax", 0, register_, true);
    row("al", 0, register_, true);
    row("cs", 0, register_, true);
    row("XMM31", 0, register_, true);
    row("r15d", 0, register_, true);
    row("byte", 0, size, true);
    row("word", 0, size, true);
    row("dword", 0, size, true);
    row("abs", 0, keyword, true);
    row("rel", 0, keyword, true);
    row("strict word 5", 0, keyword, true);
    row("seg MessU", 0, keyword, true);
    row("MessU wrt MessU", 6, keyword, true);
    row("MessU ptr", 6, keyword, true);
    row("MessU+", 6, u"Nach „+“ fehlt ein Wert.", true);
    row("Init*", 5, u"Nach „*“ fehlt ein Wert.", true);
    row("(MessU", 6, u"Die Klammer „(“ wird nicht geschlossen.", true);
    row("(", 1, u"Nach „(“ fehlt ein Wert.", true);
    row("()", 1, u"Vor „)“ fehlt ein Wert.", true);
    row("-", 1, u"Nach „-“ fehlt ein Wert.", true);
    row("+", 1, u"Nach „+“ fehlt ein Wert.", true);
    row("|", 0, u"Vor „|“ fehlt ein Wert.", true);
    row("|x", 0, u"Vor „|“ fehlt ein Wert.", true);
    row("x|", 2, u"Nach „|“ fehlt ein Wert.", true);
    row("%1", 0, u"„%1“ ist Text für den Präprozessor des Assemblers, kein Wert.", true);
    row("%%x", 0, u"„%%x“ ist Text für den Präprozessor des Assemblers, kein Wert.", true);
    row("R]T", 1, u"Eckige Klammern", true);
    row("[MessU]", 0, u"Eckige Klammern", true);
    row("RU{", 2, u"Geschweifte Klammern", true);
    row("{x}", 0, u"Geschweifte Klammern", true);
    row("x\\y", 1, u"Das Zeichen „\\“ liest ein Assembler hier nicht.", true);
    row("#x", 0, u"Das Zeichen „#“ liest ein Assembler hier nicht.", true);
    row("1?2:3", 1, noComma, true);
    row("?", 0, u"„?“ allein reserviert im Assembler ein Wort ohne Wert.", true);
    row("a b", 2, noComma, false);
    row("x 00h", 2, noComma, false);
    row("MessU 5", 6, noComma, false);
    row("MessU MessI", 6, noComma, false);
    row("MessU\tMessI", 6, noComma, false);
    row("Mess U", 5, noComma, false);
    row("MessU:", 5, noComma, false);
    row("x'y'", 1, noComma, false);
    row("1 2", 2, noComma, false);
    row("!MessU", 0, small, false);
    row("MessU==1", 5, small, false);
    row("MessU<=>MessI", 5, small, false);
    row("MessU&&1", 5, small, false);
    row("MessU || MessI", 6, small, false);
    row("MessU ? 3 : 4", 6, small, false);
    row("MessU & 7", 6, small, false);
    row("MessU % 8", 6, small, false);
    row("MessU >> 60", 6, small, false);
    row("(MessU==1)*1000h+MessI", 6, small, false);
    row("0 & 1 // !Init", 9, small, true);
    row("MessU)", 5, u"Die Klammer „)“ schließt keine geöffnete.", false);
    row("$$", 0, u"„$$“ ist die Adresse, an der der Assembler gerade schreibt", false);
    row("$", 0, u"„$“ ist die Adresse, an der der Assembler gerade schreibt", false);
    row("MessU-$", 6, u"„$“ ist die Adresse, an der der Assembler gerade schreibt", false);
    row("__?NASM_MAJOR?__", 0, u"ist ein Makro des Assemblers", false);
    row("__LINE__+MessU", 0, u"ist ein Makro des Assemblers", false);
    row("use16", 0, u"ist ein Makro des Assemblers", false);
    row("1.5", 0, u"„1.5“ ist eine Gleitkommazahl", false);
    QTest::newRow("nested beyond the stack") << QString(100000, u'(') + u'1' << qsizetype(64)
                                             << QStringLiteral("Der Ausdruck ist tiefer geschachtelt") << true;
    QTest::newRow("signs beyond the stack") << QString(100000, u'-') + u'1' << qsizetype(64)
                                            << QStringLiteral("Der Ausdruck ist tiefer geschachtelt") << true;
    row("-'b'", 1, u"Einen Text in Anführungszeichen gleich hinter einem Vorzeichen", false);
    row("+ \"cd\"+0", 1, u"mit Klammern meint „+(\"cd\"+0)“ den Wert.", true);
}

void TestAsmOperand::refusesWhatNoAssemblerReads()
{
    QFETCH(QString, operand);
    QFETCH(qsizetype, position);
    QFETCH(QString, error);
    QFETCH(bool, nasmRefuses);

    const AsmOperand read = readOperand(operand);
    QCOMPARE(read.kind, AsmOperand::Kind::Unreadable);
    QVERIFY2(read.error.contains(error), qPrintable(read.error));
    QCOMPARE(read.errorPosition, position);
    QVERIFY(!read.isKnownWord());
    const NasmWord nasm = nasmWord(operand);
    QVERIFY2(nasm.refusedOrWarned == nasmRefuses, qPrintable(nasm.messages));
}

void TestAsmOperand::splitsOperandsOutsideQuotes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("operands");
    // Counted from the start of the line; -1 here and in the next column means there is none.
    QTest::addColumn<qsizetype>("commentStart");
    QTest::addColumn<qsizetype>("unclosedQuote");

    QTest::newRow("one") << QStringLiteral("MessU") << QStringList{QStringLiteral("MessU")} << qsizetype(-1)
                         << qsizetype(-1);
    // Blanks stay with their operand, which keeps text and position in step with the line.
    QTest::newRow("two") << QStringLiteral("a, b") << QStringList{QStringLiteral("a"), QStringLiteral(" b")}
                         << qsizetype(-1) << qsizetype(-1);
    // A comma always opens another operand, so one at the end leaves an empty last entry.
    QTest::newRow("trailing comma") << QStringLiteral("1, 2,")
                                    << QStringList{QStringLiteral("1"), QStringLiteral(" 2"), QString()}
                                    << qsizetype(-1) << qsizetype(-1);
    QTest::newRow("comment") << QStringLiteral("Init ;x, y") << QStringList{QStringLiteral("Init ")} << qsizetype(5)
                             << qsizetype(-1);
    // The semicolon at 1 is quoted and the one at 7 starts the comment; the blank before it still
    // belongs to the second operand.
    QTest::newRow("semicolon inside quotes")
        << QStringLiteral("';', 1 ; Kommentar") << QStringList{QStringLiteral("';'"), QStringLiteral(" 1 ")}
        << qsizetype(7) << qsizetype(-1);
    QTest::newRow("comma inside double quotes")
        << QStringLiteral("\"a,b\"") << QStringList{QStringLiteral("\"a,b\"")} << qsizetype(-1) << qsizetype(-1);
    QTest::newRow("other quotes inside quotes")
        << QStringLiteral("'\"', \"'\"") << QStringList{QStringLiteral("'\"'"), QStringLiteral(" \"'\"")}
        << qsizetype(-1) << qsizetype(-1);
    // The escaped backquote does not end the text, so the comma after it is still inside and only
    // the later one splits.
    QTest::newRow("escaped backquote") << QStringLiteral("`a\\`,b`, 2")
                                       << QStringList{QStringLiteral("`a\\`,b`"), QStringLiteral(" 2")} << qsizetype(-1)
                                       << qsizetype(-1);
    // The operand is cut off at the quote, leaving just its blank, and nothing after the quote is
    // split, so the 3 is not an operand.
    QTest::newRow("unclosed quote") << QStringLiteral("1, 'ab, 3")
                                    << QStringList{QStringLiteral("1"), QStringLiteral(" ")} << qsizetype(-1)
                                    << qsizetype(3);
    // Even an empty line gives one operand, an empty one, rather than an empty list.
    QTest::newRow("nothing") << QString() << QStringList{QString()} << qsizetype(-1) << qsizetype(-1);
}

void TestAsmOperand::splitsOperandsOutsideQuotes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, operands);
    QFETCH(qsizetype, commentStart);
    QFETCH(qsizetype, unclosedQuote);

    const OperandList list = splitOperands(line);
    QStringList texts;
    for (const OperandList::Operand &operand : list.operands) {
        texts.append(operand.text.toString());
        // Cutting the line at the reported position must give back the same text, so that a
        // position can be used to find the operand in the line.
        QCOMPARE(QStringView(line).sliced(operand.position, operand.text.size()), operand.text);
    }
    QCOMPARE(texts, operands);
    QCOMPARE(list.commentStart, commentStart);
    QCOMPARE(list.unclosedQuote, unclosedQuote);
    // The local variable hides the free function of the same name, hence the leading colons. Both
    // ways of finding the comment have to agree on every row.
    QCOMPARE(::commentStart(line), commentStart);
}

void TestAsmOperand::tellsPlainSymbols_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");

    QTest::newRow("label") << QStringLiteral("MessU") << true;
    QTest::newRow("placeholder") << QStringLiteral("xxxxh") << true;
    QTest::newRow("local label") << QStringLiteral(".weiter") << true;
    QTest::newRow("underscore and digits") << QStringLiteral("_run2") << true;
    QTest::newRow("number") << QStringLiteral("0002h") << false;
    QTest::newRow("here") << QStringLiteral("$") << false;
    QTest::newRow("sum") << QStringLiteral("Init+2") << false;
    QTest::newRow("blank inside") << QStringLiteral("Init ;x") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("umlaut") << QStringLiteral("Prüfe") << true;
    QTest::newRow("umlaut first") << QStringLiteral("Ärger") << true;
    QTest::newRow("register") << QStringLiteral("ax") << false;
    QTest::newRow("register in upper case") << QStringLiteral("EAX") << false;
    QTest::newRow("size") << QStringLiteral("Word") << false;
    QTest::newRow("macro of the assembler") << QStringLiteral("__FILE__") << false;
    QTest::newRow("question mark alone") << QStringLiteral("?") << false;
    QTest::newRow("question mark first") << QStringLiteral("?x") << true;
}

// Whether NASM takes a name for a symbol: alone behind "dw" it then misses its definition.
void TestAsmOperand::tellsNamesThatAreNoSymbols_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("symbol");

    for (const char *name :
         {"al",        "ah",         "ax",       "eax",     "rax",      "spl",      "sil",
          "dil",       "bpl",        "cs",       "ss",      "fs",       "r8",       "r15b",
          "r9w",       "r15d",       "cr0",      "cr15",    "dr7",      "tr0",      "st0",
          "st7",       "mm7",        "xmm0",     "xmm31",   "ymm16",    "zmm31",    "k0",
          "k7",        "tmm7",       "bnd3",     "segr6",   "segr7",    "byte",     "qword",
          "zword",     "abs",        "rel",      "strict",  "seg",      "wrt",      "far",
          "near",      "short",      "to",       "a16",     "o64",      "lock",     "rep",
          "repnz",     "times",      "wait",     "nosplit", "xacquire", "bnd",      "nobnd",
          "ptr",       "section",    "segment",  "bits",    "use16",    "use64",    "org",
          "align",     "alignb",     "struc",    "istruc",  "at",       "iend",     "cpu",
          "float",     "default",    "global",   "extern",  "common",   "static",   "required",
          "sectalign", "incbin",     "absolute", "Section", "LOCK",     "__LINE__", "__?NASM_MAJOR?__",
          "__FILE__",  "__?utf16?__"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    for (const char *name :
         {"st",   "st8",   "r8l",   "r16",  "r7",    "cr16",    "dr16", "tr8", "mm8",     "xmm32", "k8",  "tmm8",
          "bnd4", "segr5", "segr8", "cr00", "xmm01", "eip",     "rip",  "ip",  "mov",     "Test",  "dup", "rex",
          "evex", "db",    "dw",    "equ",  "list",  "warning", "__a",  "a__", "..start", "MessU"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void TestAsmOperand::tellsNamesThatAreNoSymbols()
{
    QFETCH(QString, name);
    QFETCH(bool, symbol);

    QCOMPARE(reservedNameReason(name).isEmpty(), symbol);
    QCOMPARE(readOperand(name).kind == AsmOperand::Kind::Unknown, symbol);
    const Nasm::Result nasm = Nasm::assemble("dw " + name.toLatin1() + "\n");
    // Only that, without a warning of a keyword or a macro.
    const QString messages = nasm.messages.trimmed();
    const bool undefined = !messages.contains(u'\n')
                           && messages.endsWith(QStringLiteral("error: symbol `%1' not defined").arg(name));
    QVERIFY2(undefined == symbol, qPrintable(nasm.messages));
}

// Every reserved name is found, in any case, as what it is, and its neighbours in length and
// spelling are not: the names are looked up in one table ordered by length, then spelling.
void TestAsmOperand::namesWhatAReservedNameIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");

    const QString registerKind = QStringLiteral("Register");
    const QString sizeKind = QStringLiteral("Größenangabe");
    const QString keywordKind = QStringLiteral("Schlüsselwort");
    const QString macroKind = QStringLiteral("Makro");
    const struct
    {
        QString kind;
        std::initializer_list<const char *> names;
    } kinds[] = {
        {registerKind,
         {"ah",  "al",  "ax",  "bh",  "bl",  "bp",  "bpl", "bx",  "ch",  "cl", "cs",  "cx",  "dh",   "di",  "dil",
          "dl",  "ds",  "dx",  "eax", "ebp", "ebx", "ecx", "edi", "edx", "es", "esi", "esp", "fs",   "gs",  "rax",
          "rbp", "rbx", "rcx", "rdi", "rdx", "rsi", "rsp", "si",  "sil", "sp", "spl", "ss",  "R10W", "Xmm9"}},
        {sizeKind, {"byte", "dword", "oword", "qword", "tword", "word", "yword", "zword", "DWord"}},
        {keywordKind, {"a16", "a32",   "a64",    "abs",   "bnd", "far",  "lock", "near",     "nobnd",    "nosplit",
                       "o16", "o32",   "o64",    "ptr",   "rel", "rep",  "repe", "repne",    "repnz",    "repz",
                       "seg", "short", "strict", "times", "to",  "wait", "wrt",  "xacquire", "xrelease", "XRelease"}},
        {macroKind, {"absolute", "align",   "alignb", "at",    "bits",   "common", "cpu",   "default",  "endstruc",
                     "extern",   "float",   "global", "iend",  "incbin", "istruc", "org",   "required", "sectalign",
                     "section",  "segment", "static", "struc", "use16",  "use32",  "use64", "__X__",    "Use32"}},
        {QString(), {"a",          "zz",   "aa",   "zzzz",  "ab",    "xrelease1", "xreleasf",
                     "absolutd",   "abc",  "use8", "use17", "wordd", "bytes",     "sectalig",
                     "sectalignx", "eaxx", "yz",   "rsq",   "to_",   "_to",       "MessU"}},
    };
    for (const auto &[kind, names] : kinds) {
        for (const char *name : names)
            QTest::addRow("%s", name) << QString::fromLatin1(name) << kind;
    }
}

void TestAsmOperand::namesWhatAReservedNameIs()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);

    const QString reason = reservedNameReason(name);
    if (kind.isEmpty()) {
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        QVERIFY(isPlainSymbol(name));
    } else {
        QVERIFY2(reason.contains(kind), qPrintable(reason));
        QVERIFY(!isPlainSymbol(name));
    }
}

void TestAsmOperand::tellsPlainSymbols()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QCOMPARE(isPlainSymbol(text), plain);
}

// The forms the export writes take a shortcut past the whole reader; both read them alike.
void TestAsmOperand::shortcutReadsAsTheWholeReader_data()
{
    QTest::addColumn<QString>("operand");
    for (const char16_t *operand : {u"0003h",
                                    u"13",
                                    u"0",
                                    u"0FFFFh",
                                    u"0bh",
                                    u"0Dh",
                                    u"00000000000000h",
                                    u"999999999999999",
                                    u"0A",
                                    u"0AB",
                                    u"1abc",
                                    u"0xxxxh",
                                    u"MessU",
                                    u"xxxxh",
                                    u"Rück",
                                    u"_1",
                                    u".weiter",
                                    u"?x",
                                    u"?",
                                    u"ax",
                                    u"Byte",
                                    u"__LINE__",
                                    u" MessU\t",
                                    u"\t0003h ",
                                    u"MessU~1",
                                    u"Mess$U#"})
        QTest::newRow(qPrintable(QString::fromUtf16(operand))) << QString::fromUtf16(operand);
}

void TestAsmOperand::shortcutReadsAsTheWholeReader()
{
    QFETCH(QString, operand);
    const AsmOperand shortcut = readOperand(operand);
    const AsmOperand whole = AsmOperandDetail::readWithoutShortcut(operand);
    QCOMPARE(shortcut.kind, whole.kind);
    QCOMPARE(shortcut.value, whole.value);
    QCOMPARE(shortcut.error, whole.error);
}

// The export's one look at a command writes a name and tells it plain exactly where the
// character-by-character path does: every character that ends a name, at the start, inside and
// at the end of names a multiple of four long and not, every length up to longer than any
// reserved name, characters above ASCII, and reserved names in both cases.
void TestAsmOperand::writesPlainNamesAsTheyAreTold_data()
{
    QTest::addColumn<QString>("text");

    const QString name = QStringLiteral("Routine123456");
    for (qsizetype length = 0; length <= name.size(); ++length)
        QTest::addRow("%lld characters", qlonglong(length)) << name.first(length);
    for (char16_t c = 1; c < 0x80; ++c) {
        for (const qsizetype length : {1, 3, 4, 7, 8, 11}) {
            for (const qsizetype position : {qsizetype(0), length / 2, length - 1}) {
                QString text = name.first(length);
                text[position] = QChar(c);
                QTest::addRow("%02Xh at %lld of %lld", unsigned(c), qlonglong(position), qlonglong(length)) << text;
            }
        }
    }
    for (const char16_t *text : {u"Rück", u"Ärger", u"Routin€1", u"€", u"Routine12345ü", u"RoĀtine"})
        QTest::newRow(qPrintable(QString::fromUtf16(text))) << QString::fromUtf16(text);
    for (const char *text :
         {"ax",      "EAX",       "Word",     "qword", "__FILE__", "__LINE__", "__a",     "a__",      "r15d",
          "R8",      "r16",       "xmm31",    "xmm32", "k7",       "k8",       "mm7",     "st0",      "Strict",
          "nosplit", "sectalign", "xrelease", "Use32", "?",        "?x",       ".weiter", "_run2",    "@x",
          "x$",      "a#b~c",     "xxxxh",    "0002h", "MessU",    "segr7",    "segr8",   "Section12"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestAsmOperand::writesPlainNamesAsTheyAreTold()
{
    QFETCH(QString, text);
    QByteArray written(text.size(), '*');
    const bool plain = writePlainAsciiSymbol(written.data(), text);
    QCOMPARE(plain, isPlainAsciiSymbol(text));
    if (!plain)
        return;
    QCOMPARE(written, text.toLatin1());
    QCOMPARE(AsmOperandDetail::readWithoutShortcut(text).kind, AsmOperand::Kind::Unknown);
}

// Operands put together at random from the pieces of the grammar: whatever the reader takes,
// NASM writes as the one word the reader says, without a warning (over symbols, one that the
// routines' addresses make too large aside).
void TestAsmOperand::acceptsOnlyWhatTheAssemblerWritesAsMeant_data()
{
    QTest::addColumn<QString>("operand");
    static const char *const values[] = {"1",   "0FFh", "0x10",   "$1F",    "101b",  "17q",  "0d9",   "1_0",
                                         "'a'", "`b`",  "\"cd\"", "MessU",  "MessI", "$ax",  "ax",    "1.5",
                                         "00X", "?",    "0",      "2",      "0b",    "'ab'", "`\\n`", "0x",
                                         ")",   "Init", "x",      "0FFFFh", "-1"};
    // Binary ones with blanks around some, so that no two pieces make one name ("~" continues a name).
    static const char *const operators[] = {"+",  "-",  "*",  "/", " % ", "//", " %% ", "|",   "&",  "^",
                                            "<<", ">>", "==", "<", "&&",  "||", " ",    " + ", " ? "};
    static const char *const prefixes[] = {"-", "+", "~", "!"};
    QRandomGenerator random(26);
    for (int row = 0; row < 600; ++row) {
        QString operand;
        const int values_ = 1 + random.bounded(3);
        for (int i = 0; i < values_; ++i) {
            if (i > 0)
                operand += QString::fromLatin1(operators[random.bounded(int(std::size(operators)))]);
            if (random.bounded(5) == 0)
                operand += QString::fromLatin1(prefixes[random.bounded(int(std::size(prefixes)))]);
            const bool parenthesis = random.bounded(6) == 0;
            operand += parenthesis ? u"("_qs : QString();
            operand += QString::fromLatin1(values[random.bounded(int(std::size(values)))]);
            operand += parenthesis && random.bounded(4) != 0 ? u")"_qs : QString();
        }
        QTest::addRow("%d: %s", row, qPrintable(operand)) << operand;
    }
}

void TestAsmOperand::acceptsOnlyWhatTheAssemblerWritesAsMeant()
{
    QFETCH(QString, operand);
    const AsmOperand read = readOperand(operand);
    if (read.kind == AsmOperand::Kind::Unreadable || (read.kind == AsmOperand::Kind::Number && !read.fitsWord())
        || (read.kind == AsmOperand::Kind::Text && !read.isKnownWord()))
        return;
    const NasmWord nasm = nasmWord(operand);
    // Over symbols, whether the value fits a word is the routines' addresses' doing.
    const bool beyondAWord = nasm.messages.trimmed().endsWith(u"warning: word data exceeds bounds [-w+number-overflow]")
                             && !nasm.messages.trimmed().contains(u'\n');
    if (read.kind == AsmOperand::Kind::Unknown && beyondAWord)
        return;
    QVERIFY2(!nasm.refusedOrWarned, qPrintable(nasm.messages));
    QCOMPARE(nasm.bytes.size(), 2);
    if (read.isKnownWord())
        QCOMPARE(quint16(quint8(nasm.bytes[0]) | quint8(nasm.bytes[1]) << 8), read.word());
}

// Supplies main with a core application only, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and must already
// be known there.
QTEST_GUILESS_MAIN(TestAsmOperand)
#include "tst_asmoperand.moc"
