#include "tables/asmtablesreader.h"
#include "testfiles.h"

#include <QTest>

using namespace TestFiles;

namespace {

const QByteArray header = "; Offset an dem der Text des Men\xfcs beginnt\r\n";

QByteArray workedExample()
{
    return readBytes(QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm"));
}

QStringList commandTexts(const DeviceTables &tables)
{
    QStringList texts;
    for (const MenuCommand &command : tables.menueCmd)
        texts.append(command.isNumber ? QStringLiteral("#%1").arg(command.value) : command.text);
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
    QCOMPARE(tables.textLines[1].operands, QStringLiteral("'Messen', 00h, 'Info', 00h"));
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
        << header + "MenueEntrys: DB 02h\r\nMenueText: DB 'A', 00h\r\n; dazwischen\r\n\r\n DB 'B', 0Dh, 00h\r\n"
                    "MenueCmdPos: DB 01h\r\n DB 01h\r\nMenueCmd: DW 0001h\r\n\r\n DW Routine\r\n"
        << QByteArray("A\0B\r\0", 5) << QStringList{QStringLiteral("#1"), QStringLiteral("Routine")};
    QTest::newRow("label alone on its line")
        << QByteArray("MenueEntrys: DB 2\nMenueText:\n DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd:\n DW A, , 0FFFFh\n")
        << QByteArray("A\0", 2) << QStringList{QStringLiteral("A"), QString(), QStringLiteral("#65535")};
    QTest::newRow("symbols that look almost like numbers")
        << QByteArray("MenueEntrys: DB 2\nMenueText: DB 'A', 0\nMenueCmdPos: DB 1\nMenueCmd: DW Ah, 0x10, 12G, xxxxh\n")
        << QByteArray("A\0", 2)
        << QStringList{QStringLiteral("Ah"), QStringLiteral("0x10"), QStringLiteral("12G"), QStringLiteral("xxxxh")};
}

void TestAsmTablesReader::readsHandEditedFilesWithinTheFormat()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, commands);
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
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
    QTest::newRow("a menu file") << QByteArray("1-Start|\r\n")
                                 << QStringLiteral("Zeile 1: Erwartet wird „MenueEntrys:“ mit „DB“ und den Textlängen.");
    QTest::newRow("last table missing") << header + entrys + text + cmdPos
                                        << QStringLiteral("Die Tabelle „MenueCmd“ fehlt.");
    QTest::newRow("tables out of order")
        << header + entrys + cmdPos + text + cmd
        << QStringLiteral("Zeile 3: Erwartet wird die Marke „MenueText:“, nicht „MenueCmdPos:“.");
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
    QTest::newRow("quote never closed") << header + entrys + "MenueText:          DB 'Start, 00h\r\n" + cmdPos + cmd
                                        << QStringLiteral("Zeile 3, Spalte 24: ");
    QTest::newRow("byte value above 255") << header + "MenueEntrys:        DB 100h\r\n" + text + cmdPos + cmd
                                          << QStringLiteral("Zeile 2, Spalte 24: ");
    QTest::newRow("word above 65535") << header + entrys + text + cmdPos + "MenueCmd:           DW 10000h\r\n"
                                      << QStringLiteral("Zeile 5: Der Wert „10000h“ passt nicht in ein Wort.");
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
    QVERIFY(looksLikeAsmFile("\r\nMenueEntrys: DB 1\r\n"));
    QVERIFY(!looksLikeAsmFile("1-Start|\r\n"));
    QVERIFY(!looksLikeAsmFile(""));
}

QTEST_GUILESS_MAIN(TestAsmTablesReader)
#include "tst_asmtablesreader.moc"
