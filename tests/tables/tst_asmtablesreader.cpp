#include "asmtablesreader.h"
#include "asmoperand.h"
#include "testfiles.h"

#include <QTest>

using namespace TestFiles;

namespace {

const QByteArray header = "; Offset an dem der Text des Men\xfcs beginnt\r\n";

// The macro must be a string literal, since it is joined with the rest of the path at compile
// time. The first test states this file's bytes and line numbers, so the two change together.
QByteArray workedExample()
{
    return readBytes(QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm"));
}

QStringList commandTexts(const DeviceTables &tables)
{
    QStringList texts;
    for (const MenuCommand &command : tables.menueCmd)
        texts.append(command.isNumber ? QStringLiteral("#%1").arg(command.value) : command.writtenText());
    return texts;
}

} // namespace

class TestAsmTablesReader : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTablesAsTheDeviceHoldsThem();
    void readsHandEditedFilesWithinTheFormat_data();
    void readsHandEditedFilesWithinTheFormat();
    void readsTablesAsStreams_data();
    void readsTablesAsStreams();
    void findsOperandsThatAreNoWord_data();
    void findsOperandsThatAreNoWord();
    void readsValuesWrittenWithALetterFirst();
    void findsCommandsNotReadAsMeant();
    void refusesOtherFiles_data();
    void refusesOtherFiles();
    void tellsAssemblerFilesFromMenuFiles();
};

void TestAsmTablesReader::readsTheTablesAsTheDeviceHoldsThem()
{
    DeviceTables tables;
    const Outcome read = readDeviceTables(workedExample(), tables);
    QVERIFY2(read.ok(), qPrintable(read.message()));

    QCOMPARE(tables.menueEntrys, QByteArray("\x06\x0c\x0f"));
    QCOMPARE(tables.menueText, QByteArray("Start\0Messen\0Info\0Spannung\0Strom\0", 33));
    QCOMPARE(tables.menueCmdPos, QByteArray("\x01\x02\x02"));
    QCOMPARE(commandTexts(tables), (QStringList{QStringLiteral("#1"), QStringLiteral("#2"), QStringLiteral("xxxxh"),
                                                QStringLiteral("MessU"), QStringLiteral("MessI")}));
    QCOMPARE(tables.menuCount(), 3);
    QCOMPARE(tables.textLines.size(), size_t(3));
    QCOMPARE(tables.textLines[1].lineNumber, 5);
    QCOMPARE(tables.textLines[1].operands, QByteArrayView("'Messen', 00h, 'Info', 00h"));
    QCOMPARE(tables.commandLines[2].lineNumber, 13);
    QCOMPARE(tables.commandLines[2].first, 3);
    QCOMPARE(tables.commandLines[2].count, 2);
    QVERIFY(tables.menueCmd[0].isWrittenAsMenuNumber());
    QVERIFY(tables.menueCmd[2].isWithoutRoutine());
}

void TestAsmTablesReader::readsHandEditedFilesWithinTheFormat_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("LF only, lower-case directives, tabs")
        << QByteArray("MenueEntrys:\tdb 3\nMenueText:\tdb 'AB', 0\nMenueCmdPos: db 1\nMenueCmd: dw 10\n")
        << QByteArray("AB\0", 3) << QStringList{QStringLiteral("#10")};
    QTest::newRow("comments and blank lines between lines of a table")
        << header
               + "MenueEntrys: DB 02h\r\nMenueText: DB 'A', 00h\r\n; dazwischen\r\n\r\n DB 'B', 0Dh, 00h\r\n"
                 "MenueCmdPos: DB 01h\r\n DB 01h\r\nMenueCmd: DW 0001h\r\n\r\n DW Routine\r\n"
        << QByteArray("A\0B\r\0", 5) << QStringList{QStringLiteral("#1"), QStringLiteral("Routine")};
    QTest::newRow("label alone on its line")
        << QByteArray("MenueEntrys: DB 2\nMenueText:\n DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd:\n DW A, , 0FFFFh\n")
        << QByteArray("A\0", 2) << QStringList{QStringLiteral("A"), QString(), QStringLiteral("#65535")};
    QTest::newRow("symbols that look almost like numbers, and numbers in other forms")
        << QByteArray("MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd: DW Ah, 0x10, 12G, xxxxh\n")
        << QByteArray("A\0", 2)
        << QStringList{QStringLiteral("Ah"), QStringLiteral("#16"), QStringLiteral("12G"), QStringLiteral("xxxxh")};
    QTest::newRow("values as the assembler computes them")
        << QByteArray("MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\n"
                      "MenueCmd: DW 000ah, 0001H, 1,\t2, 1+1, 'q', 'ab', 1-2, Init+2, $0c8\n")
        << QByteArray("A\0", 2)
        << QStringList{QStringLiteral("#10"),    QStringLiteral("#1"),     QStringLiteral("#1"),
                       QStringLiteral("#2"),     QStringLiteral("#2"),     QStringLiteral("#113"),
                       QStringLiteral("#25185"), QStringLiteral("#65535"), QStringLiteral("Init+2"),
                       QStringLiteral("#200")};
    QTest::newRow("a comment may end any line")
        << QByteArray("MenueEntrys: DB 4 ; Textlängen\nMenueText: DB 'A;', 0 ; Start\nMenueCmdPos: ; Anzahl\n"
                      " DB 1;eins\nMenueCmd: DW Run ; Hauptmenü\n")
        << QByteArray("A;\0", 3) << QStringList{QStringLiteral("Run")};
    QTest::newRow("a semicolon inside quotes is no comment")
        << QByteArray("MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd: DW ';', \";\" ; x\n")
        << QByteArray("A\0", 2) << QStringList{QStringLiteral("#59"), QStringLiteral("#59")};
    QTest::newRow("numbers in every form in every table")
        << QByteArray(
               "MenueEntrys: DB 0x4\nMenueText: DB 'A', 0x0, \"B\", 00X\nMenueCmdPos: DB $02\nMenueCmd: DW R, S\n")
        << QByteArray("A\0B\0", 4) << QStringList{QStringLiteral("R"), QStringLiteral("S")};
    QTest::newRow("texts in backquotes and expressions")
        << QByteArray("MenueEntrys: DB 1+2\nMenueText: DB `A\\0`, 0q\nMenueCmdPos: DB 0b10\nMenueCmd: DW R, 1-2\n")
        << QByteArray("A\0\0", 3) << QStringList{QStringLiteral("R"), QStringLiteral("#65535")};
    QTest::newRow("UTF-8 byte order mark")
        << QByteArray("\xEF\xBB\xBF; Kommentar\nMenueEntrys: DB 4\nMenueText: DB '\xC3\xBC', 0\nMenueCmdPos: DB 1\n"
                      "MenueCmd: DW R\n")
        << QByteArray("\xC3\xBC\0", 3) << QStringList{QStringLiteral("R")};
}

// The tables are streams of bytes and words, as the device reads them: where a line ends does
// not matter.
void TestAsmTablesReader::readsTablesAsStreams_data()
{
    QTest::addColumn<QByteArray>("file");

    // The three rows write the same two menus: 'A' with a submenu, then 'b' and 'c' with the
    // routines Rb and Rc. Only the line ends and the split into DB and DW lines differ, so one set
    // of checks serves them all.
    QTest::newRow("one line a menu") << QByteArray(
        "MenueEntrys: DB 02h, 04h\nMenueText: DB 'A', 00h\n DB 'b', 00h, 'c', 00h\nMenueCmdPos: DB 01h, "
        "02h\nMenueCmd: DW 0001h\n DW Rb, Rc\n");
    QTest::newRow("a menu's row split over two lines")
        << QByteArray("MenueEntrys: DB 02h\n DB 04h\nMenueText: DB 'A', 00h\n DB 'b', 00h\n DB 'c', 00h\nMenueCmdPos: "
                      "DB 01h\n DB 02h\nMenueCmd: DW 0001h\n DW Rb\n DW Rc\n");
    QTest::newRow("two rows on one line")
        << QByteArray("MenueEntrys: DB 02h, 04h\nMenueText: DB 'A', 00h, 'b', 00h, 'c', 00h\nMenueCmdPos: DB 01h, 02h\n"
                      "MenueCmd: DW 0001h, Rb, Rc\n");
}

void TestAsmTablesReader::readsTablesAsStreams()
{
    QFETCH(QByteArray, file);
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(tables.menuCount(), 2);
    QCOMPARE(tables.entryTexts(1), (std::vector<QByteArray>{"b", "c"}));
    QCOMPARE(tables.commandAt(1, 1)->text, QByteArrayView("Rc"));
    QCOMPARE(tables.commandAt(0, 0)->value, 1);
    QVERIFY(!tables.commandAt(1, 2));
    QVERIFY(tables.operandFaults.empty());
}

// Operands that are no one word of a command are read as the word meant where there is one,
// and each is a fault where it stands.
void TestAsmTablesReader::findsOperandsThatAreNoWord_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("faults");

    QTest::newRow("empty operand") << QByteArray("DW , a") << QStringList{QString(), QStringLiteral("a")}
                                   << QStringList{
                                          QStringLiteral("1:15: Das Kommando fehlt; kein Assembler liest ein leeres "
                                                         "Kommando.")};
    QTest::newRow("trailing comma")
        << QByteArray("DW 0001h, 0002h,") << QStringList{QStringLiteral("#1"), QStringLiteral("#2")}
        << QStringList{QStringLiteral("1:28: Nach dem letzten Komma fehlt ein Kommando; ein Assembler lehnt die Zeile "
                                      "ab oder schreibt ein Wort mehr.")};
    QTest::newRow("no operand at all") << QByteArray("DW ") << QStringList()
                                       << QStringList{QStringLiteral("1:15: Die „DW“-Zeile hat kein Kommando.")};
    QTest::newRow("no assembler reads 0A")
        << QByteArray("DW 0A, 0AB") << QStringList{QStringLiteral("0A"), QStringLiteral("0AB")}
        << QStringList{QStringLiteral("1:15: „0A“ ist kein Kommando, wie es das Gerät braucht: „0A“ ist keine "
                                      "Zahl, wie ein Assembler sie liest. ")
                           + commandAdvice(),
                       QStringLiteral("1:19: „0AB“ ist kein Kommando, wie es das Gerät braucht: „0AB“ ist "
                                      "keine Zahl, wie ein Assembler sie liest. ")
                           + commandAdvice()};
    QTest::newRow("truth value over a symbol")
        << QByteArray("DW MessU==1, R") << QStringList{QStringLiteral("MessU==1"), QStringLiteral("R")}
        << QStringList{QStringLiteral("1:20: „MessU==1“ ist kein Kommando, wie es das Gerät braucht: „==“ macht aus "
                                      "Namen einen Wahrheitswert oder einen anderen kleinen Wert, den das Gerät als "
                                      "Menünummer nähme. ")
                       + commandAdvice()};
    QTest::newRow("text of three characters")
        << QByteArray("DW 'abc'") << QStringList{QStringLiteral("#25185"), QStringLiteral("#99")}
        << QStringList{QStringLiteral("1:15: Der Text „'abc'“ ergibt 2 Wörter statt eines: jedes spätere Kommando der "
                                      "Tabelle verschiebt sich. Als Wert passen ein oder zwei Zeichen.")};
    QTest::newRow("empty text") << QByteArray("DW '', R") << QStringList{QStringLiteral("R")}
                                << QStringList{QStringLiteral("1:15: Der Text „''“ ergibt kein Wort statt eines: jedes "
                                                              "spätere Kommando der Tabelle verschiebt sich. Als Wert "
                                                              "passen ein oder zwei Zeichen.")};
    QTest::newRow("word above 65535") << QByteArray("DW 10000h") << QStringList{QStringLiteral("#0")}
                                      << QStringList{
                                             QStringLiteral("1:15: Der Wert „10000h“ passt nicht in ein Wort.")};
    QTest::newRow("quote never closed") << QByteArray("DW R, 'ab") << QStringList{QStringLiteral("R")}
                                        << QStringList{
                                               QStringLiteral("1:18: Das Anführungszeichen „'“ wird nicht "
                                                              "geschlossen; der Assembler liest die Zeile nicht.")};
}

void TestAsmTablesReader::findsOperandsThatAreNoWord()
{
    QFETCH(QByteArray, commands);
    QFETCH(QStringList, read);
    QFETCH(QStringList, faults);
    DeviceTables tables;
    const QByteArray file = "MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd:  " + commands + "\n";
    // Faulty operands do not make the reading fail: the outcome is ok and the faults are listed
    // beside the commands.
    QVERIFY2(readDeviceTables(file, tables).ok(), file.constData());
    QCOMPARE(commandTexts(tables), read);
    QStringList found;
    for (const DeviceTables::OperandFault &fault : tables.operandFaults)
        // Line 4 of the file is the first of the commands.
        found.append(QStringLiteral("%1:%2: %3").arg(fault.lineNumber - 3).arg(fault.column).arg(fault.message));
    QCOMPARE(found, faults);
}

void TestAsmTablesReader::readsHandEditedFilesWithinTheFormat()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, commands);
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
    // Faults are not checked here, as a row may have one: an empty operand is read, too.
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(tables.menueText, text);
    QCOMPARE(commandTexts(tables), commands);
}

void TestAsmTablesReader::refusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray entrys = "MenueEntrys:        DB 06h\r\n";
    const QByteArray text = "MenueText:          DB 'Start', 00h\r\n";
    const QByteArray cmdPos = "MenueCmdPos:        DB 01h\r\n";
    const QByteArray cmd = "MenueCmd:           DW xxxxh\r\n";

    QTest::newRow("empty") << QByteArray() << QStringLiteral("Die Tabelle „MenueEntrys“ fehlt.");
    QTest::newRow("a menu file") << QByteArray(
        "1-Start|\r\n") << QStringLiteral("Zeile 1: Erwartet wird „MenueEntrys:“ mit „DB“ und den Textlängen.");
    QTest::newRow("last table missing") << header + entrys + text + cmdPos
                                        << QStringLiteral("Die Tabelle „MenueCmd“ fehlt.");
    QTest::newRow("tables out of order") << header + entrys + cmdPos + text + cmd
                                         << QStringLiteral(
                                                "Zeile 3: Erwartet wird die Marke „MenueText:“, nicht „MenueCmdPos:“.");
    QTest::newRow("unknown label") << header + entrys + text + cmdPos + cmd + "Weiter: DB 1\r\n"
                                   << QStringLiteral("Zeile 6: Erwartet wird keine weitere Marke, nicht „Weiter:“.");
    QTest::newRow("DW for texts") << header + entrys + "MenueText:          DW 'Start', 00h\r\n" + cmdPos + cmd
                                  << QStringLiteral("Zeile 3, Spalte 21: Erwartet wird „DB“ hinter „MenueText:“.");
    QTest::newRow("DB continuing the commands")
        << header + entrys + text + cmdPos + cmd + "                    DB 1\r\n"
        << QStringLiteral("Zeile 6, Spalte 21: Erwartet wird eine weitere „DW“-Zeile der Tabelle „MenueCmd“ oder "
                          "das Ende der Datei.");
    QTest::newRow("a line of something else")
        << header + entrys + text + "  mov a, b\r\n" + cmdPos + cmd
        << QStringLiteral("Zeile 4, Spalte 3: Erwartet wird eine weitere „DB“-Zeile der Tabelle „MenueText“ oder die "
                          "Marke „MenueCmdPos:“.");
    // This message and the next are given only up to the position, since the check compares
    // beginnings; the wording that follows is left open.
    QTest::newRow("quote never closed") << header + entrys + "MenueText:          DB 'Start, 00h\r\n" + cmdPos + cmd
                                        << QStringLiteral("Zeile 3, Spalte 24: ");
    QTest::newRow("byte value above 255")
        << header + "MenueEntrys:        DB 100h\r\n" + text + cmdPos + cmd << QStringLiteral("Zeile 2, Spalte 24: ");
}

// Each a fault where it stands, the later commands in their places.
void TestAsmTablesReader::findsCommandsNotReadAsMeant()
{
    DeviceTables tables;
    const QByteArray file = "MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\n"
                            "MenueCmd: DW ax, byte, $$, !MessU, ?, a b, MessU==1, R\n";
    QVERIFY(readDeviceTables(file, tables));
    QCOMPARE(tables.menueCmd.size(), size_t(8));
    QCOMPARE(tables.menueCmd[7].text, QByteArrayView("R"));
    const QStringList operands{u"ax"_qs, u"byte"_qs, u"$$"_qs, u"!MessU"_qs, u"?"_qs, u"a b"_qs, u"MessU==1"_qs};
    const int columns[] = {14, 18, 24, 28, 36, 41, 49};
    QCOMPARE(tables.operandFaults.size(), size_t(operands.size()));
    for (qsizetype i = 0; i < operands.size(); ++i) {
        const DeviceTables::OperandFault &fault = tables.operandFaults[size_t(i)];
        QVERIFY2(fault.message.startsWith(u"„"_qs + operands[i] + u"“ ist kein Kommando, wie es das Gerät braucht: "_qs),
                 qPrintable(fault.message));
        QCOMPARE(fault.column, columns[i]);
        QCOMPARE(fault.word, i);
    }
}

// The export once wrote such values without their leading 0; they are read as meant, each noted.
void TestAsmTablesReader::readsValuesWrittenWithALetterFirst()
{
    DeviceTables tables;
    const Outcome read = readDeviceTables(
        "MenueEntrys: DB Ah\nMenueText: DB 'ABCDEFGHI', 0\nMenueCmdPos: DB 1, Bh\nMenueCmd: DW R\n", tables);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(tables.menueEntrys, QByteArray("\x0a"));
    QCOMPARE(tables.menueCmdPos, QByteArray("\x01\x0b"));
    QCOMPARE(tables.labelLikeValues.size(), size_t(2));
    QCOMPARE(tables.labelLikeValues[1].text, QStringLiteral("Bh"));

    const Outcome refused = readDeviceTables(
        "MenueEntrys: DB Ah, Weiter\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd: DW R\n", tables);
    QCOMPARE(refused.message(),
             QStringLiteral("Zeile 1, Spalte 21: „Weiter“ ist ein Name, kein Bytewert; ein Bytewert "
                            "steht als Zahl (0Dh, 13, 0x0D) oder als Zeichen in Anführungszeichen."));
}

void TestAsmTablesReader::refusesOtherFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
    QVERIFY(!read.ok());
    QVERIFY2(read.message().startsWith(message), qPrintable(read.message()));
    QVERIFY(tables.menueEntrys.isEmpty());
    QVERIFY(tables.menueCmd.empty());
}

void TestAsmTablesReader::tellsAssemblerFilesFromMenuFiles()
{
    QVERIFY(looksLikeAsmFile(workedExample()));
    // A blank line before the first label must not hide it, and a file may also begin with a
    // comment, with or without a byte order mark.
    QVERIFY(looksLikeAsmFile("\r\nMenueEntrys: DB 1\r\n"));
    QVERIFY(!looksLikeAsmFile("1-Start|\r\n"));
    QVERIFY(!looksLikeAsmFile(""));
    QVERIFY(looksLikeAsmFile("\xEF\xBB\xBF; Offset\r\n"));
}

// Runs the tests under a QCoreApplication, so they need no display. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAsmTablesReader)
#include "tst_asmtablesreader.moc"
