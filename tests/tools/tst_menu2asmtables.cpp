#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"
#include "toolrun.h"

using namespace TestFiles;

namespace {

// The suffixes are joined on as adjacent string literals, so the macros must expand to string
// literals themselves.
const QString measuringMenu = QStringLiteral(MEASURING_CASE "/menu.txt");
const QString measuringAsm = QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm");

// A directory with Menü.txt (the measuring menu) and Menü.asm (its export).
struct Workspace
{
    // The names contain an umlaut, so runs on these copies also take a non-ASCII file name through
    // the tool's arguments and messages. Tests may overwrite the copies; the originals stay as
    // they are.
    Workspace()
    {
        QFile::copy(measuringMenu, path(QStringLiteral("Menü.txt")));
        QFile::copy(measuringAsm, path(QStringLiteral("Menü.asm")));
    }
    QString path(const QString &name) const { return directory.filePath(name); }
    // The tool's working directory is the temporary one, so bare names in the arguments reach the
    // copies, and the expected messages need no path that would differ from run to run.
    ToolRun run(const QStringList &arguments) const
    {
        return runTool(QStringLiteral(MENU2ASM_PATH), arguments, directory.path());
    }

    // Deletes itself and its contents when the Workspace goes out of scope, also when a failed
    // QCOMPARE returns early.
    QTemporaryDir directory;
};

} // namespace

class TestMenu2AsmTables : public QObject
{
    Q_OBJECT

private slots:
    void writesTheExportToStandardOutput();
    void checks_data();
    void checks();
    void walksThroughKeys();
    void walksLinesOfKeysFromStandardInput();
    void refusesToWalkWhatTheExportRefuses();
    void recoversAMenuFile();
    void refusesWrongUsage_data();
    void refusesWrongUsage();
    void refusesTheFirstFileItCannotRead_data();
    void refusesTheFirstFileItCannotRead();
    void givesTheExportsRefusalAlone_data();
    void givesTheExportsRefusalAlone();
};

void TestMenu2AsmTables::writesTheExportToStandardOutput()
{
    const Workspace workspace;
    const ToolRun run = workspace.run({QStringLiteral("Menü.txt"), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QString());
    // Compared as bytes, so the line ends must come through standard output unchanged too.
    QCOMPARE(run.standardOutput, readBytes(measuringAsm));
    // A tool that took the dash for a file name would leave such a file in its working directory.
    QVERIFY(!QFile::exists(workspace.path(QStringLiteral("-"))));
}

void TestMenu2AsmTables::checks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("asmFile");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    const QString menu = QStringLiteral("Menü.txt");
    const QString assembler = QStringLiteral("Menü.asm");
    const QString info = QStringLiteral("Warnung: Eintrag „Start > Info“ hat keine Routine (xxxxh).\n");
    const QByteArray fresh = readBytes(measuringAsm);
    QByteArray stale = fresh;
    stale.replace("MessI", "MessJ");
    QByteArray reformatted = fresh;
    reformatted.replace("\r\n", "\n");
    QByteArray broken = fresh;
    broken.replace("MenueEntrys:        DB 06h, 0Ch", "MenueEntrys:        DB 06h, 0Dh");

    QTest::newRow("assembler file") << QStringList{QStringLiteral("--check"), assembler} << fresh << 0
                                    << QStringLiteral("Menü.asm:12: ") + info;
    QTest::newRow("menu file") << QStringList{QStringLiteral("--check"), menu} << fresh << 0
                               << QStringLiteral("Menü.txt: ") + info;
    QTest::newRow("an error") << QStringList{QStringLiteral("--check"), assembler} << broken << 1
                              << QStringLiteral("Menü.asm:5: Fehler: Menü „Start“: MenueEntrys gibt 0Dh an, seine "
                                                "Texte haben 12 Bytes (0Ch).\nMenü.asm:5: Fehler: Das Gerät findet "
                                                "dadurch die Texte der Menüs nach Menü „Start“ an falscher Stelle.\n"
                                                "Menü.asm:12: ")
                                     + info;
    QTest::newRow("width") << QStringList{QStringLiteral("--check"), QStringLiteral("--width"), QStringLiteral("5"),
                                          menu}
                           << fresh << 0
                           << QStringLiteral("Menü.txt: Warnung: Eintrag „Start > Messen“ ist 6 Bytes lang, die "
                                             "Anzeige nur 5 breit.\nMenü.txt: ")
                                  + info
                                  + QStringLiteral("Menü.txt: Warnung: Eintrag „Start > Messen > Spannung“ ist 8 Bytes "
                                                   "lang, die Anzeige nur 5 breit.\n");
    QTest::newRow("up to date") << QStringList{QStringLiteral("--check"), menu, assembler} << fresh << 0
                                << QStringLiteral("Menü.asm:12: ") + info;
    QTest::newRow("stale") << QStringList{QStringLiteral("--check"), assembler, menu} << stale << 1
                           << QStringLiteral("Menü.asm:12: ") + info
                                  + QStringLiteral("Menü.asm:13: Fehler: Die Assemblerdatei ist nicht, was „Menü.txt“ "
                                                   "jetzt exportiert: sie unterscheiden sich zuerst bei Eintrag "
                                                   "„Start > Messen > Strom“: das Gerät springt „MessJ“ an statt "
                                                   "„MessI“.\n");

    // What the assembler reads alike: one note, and the check passes.
    const QString sameTables = QStringLiteral("Menü.asm: Hinweis: Die Assemblerdatei ist nicht Zeichen für Zeichen, "
                                              "was „Menü.txt“ jetzt exportiert, aber das Gerät liest dieselben "
                                              "Tabellen: anders sind nur Schreibweise, Kommentare, Leerzeichen, "
                                              "Zeilenenden oder Zeilen.\n");
    const auto alike = [&](const char *name, const QByteArray &asmFile, int infoLine = 12) {
        QTest::newRow(name) << QStringList{QStringLiteral("--check"), menu, assembler} << asmFile << 0
                            << QStringLiteral("Menü.asm:%1: ").arg(infoLine) + info + sameTables;
    };
    const auto replaced = [&](const char *before, const char *after) {
        QByteArray file = fresh;
        return file.replace(before, after);
    };
    alike("other line ends", reformatted);
    alike("a comment added", replaced("DW 0002h, xxxxh", "DW 0002h, xxxxh ; Info kommt noch"));
    alike("a comment line deleted", replaced("; Men\xfctexte\r\n", ""), 11);
    alike("a row split over two lines",
          replaced("DB 'Messen', 00h, 'Info', 00h", "DB 'Messen', 00h\r\n DB 'Info', 00h"), 13);
    alike("two rows joined", replaced("DW 0001h\r\n                    DW 0002h, xxxxh", "DW 0001h, 0002h, xxxxh"), 11);
    alike("a UTF-8 mark", "\xEF\xBB\xBF" + fresh);
    alike("tabs", replaced("DW MessU, MessI", "DW\tMessU,\tMessI"));
    alike("blank lines", replaced("MenueCmdPos:", "\r\n\r\nMenueCmdPos:"), 14);
    alike("numbers respelled", replaced("DB 06h, 0Ch, 0Fh", "DB 6, 0x0C, 15"));
    alike("menu numbers respelled", replaced("DW 0002h, xxxxh", "DW 2, xxxxh"));
    alike("texts respelled", replaced("DB 'Spannung', 00h", "DB \"Span\", 'nung', 0"));
    alike("blanks in a routine", replaced("DW MessU, MessI", "DW MessU , MessI"));

    // The submenus numbered the other way round: the device walks the same menus.
    const QByteArray renumbered = replaced("DB 06h, 0Ch, 0Fh", "DB 06h, 0Fh, 0Ch")
                                      .replace("DB 'Messen', 00h, 'Info', 00h\r\n                    DB 'Spannung', "
                                               "00h, 'Strom', 00h",
                                               "DB 'Spannung', 00h, 'Strom', 00h\r\n                    DB 'Messen', "
                                               "00h, 'Info', 00h")
                                      .replace("DW 0001h\r\n                    DW 0002h, xxxxh\r\n                 "
                                               "   DW MessU, MessI",
                                               "DW 0002h\r\n                    DW MessU, MessI\r\n                 "
                                               "   DW 0001h, xxxxh");
    QTest::newRow("menus renumbered") << QStringList{QStringLiteral("--check"), menu, assembler} << renumbered << 0
                                      << QStringLiteral("Menü.asm:13: ") + info
                                             + QStringLiteral("Menü.asm: Hinweis: Die Assemblerdatei ist nicht, was "
                                                              "„Menü.txt“ jetzt exportiert: die Menünummern sind "
                                                              "anders vergeben; das Gerät zeigt dasselbe.\n");

    // What the device shows or does otherwise: the first such entry.
    const auto differs = [&](const char *name, const QByteArray &asmFile, int line, const QString &difference) {
        QTest::newRow(name) << QStringList{QStringLiteral("--check"), menu, assembler} << asmFile << 1
                            << QStringLiteral("Menü.asm:12: ") + info
                                   + QStringLiteral("Menü.asm:%1: Fehler: Die Assemblerdatei ist nicht, was "
                                                    "„Menü.txt“ jetzt exportiert: sie unterscheiden sich zuerst ")
                                         .arg(line)
                                   + difference + u'\n';
    };
    differs("a text", replaced("'Strom', 00h", "'Stro', 0Dh, 00h"), 6,
            QStringLiteral("bei Eintrag „Start > Messen > Strom“: das Gerät zeigt „Stro␍“ statt „Strom“."));
    differs("a routine", replaced("DW MessU, MessI", "DW MessU, MessU"), 13,
            QStringLiteral("bei Eintrag „Start > Messen > Strom“: das Gerät springt „MessU“ an statt „MessI“."));
    differs("a routine as a number", replaced("DW MessU, MessI", "DW MessU, 0F000h"), 13,
            QStringLiteral("bei Eintrag „Start > Messen > Strom“: das Gerät springt „0F000h“ an statt „MessI“."));
    differs("entries swapped", replaced("DB 'Spannung', 00h, 'Strom', 00h", "DB 'Strom', 00h, 'Spannung', 00h"), 6,
            QStringLiteral("bei Eintrag „Start > Messen > Spannung“: das Gerät zeigt „Strom“ statt „Spannung“."));
}

void TestMenu2AsmTables::checks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, asmFile);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const Workspace workspace;
    // Replaces the workspace's copy with the row's variant. The menu file stays the measuring
    // menu, which is what the rows with two files compare against.
    writeBytes(workspace.path(QStringLiteral("Menü.asm")), asmFile);

    const ToolRun run = workspace.run(arguments);

    // Findings are the result of a check, so they are expected on standard output, with nothing on
    // standard error even when the exit code is 1.
    QCOMPARE(QString::fromLocal8Bit(run.standardOutput), output);
    QCOMPARE(run.standardError, QString());
    QCOMPARE(run.exitCode, exitCode);
}

// The worked example shows the same screens from its menu file and from its assembler file.
void TestMenu2AsmTables::walksThroughKeys()
{
    const Workspace workspace;
    const QString keys = QStringLiteral("enter down enter up enter down enter back back up");
    const QByteArray expected = readBytes(QStringLiteral(TOOL_TEST_CASES "/walk-worked-example.txt"));
    for (const QString &file : {QStringLiteral("Menü.txt"), QStringLiteral("Menü.asm")}) {
        const ToolRun run = workspace.run({QStringLiteral("--walk"), file, QStringLiteral("--keys"), keys});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.standardError, QString());
        QCOMPARE(run.standardOutput, expected);
    }
    // A display of 6 columns and 1 row cuts "Spannung" to "Spannu". Only the end of the output is
    // compared, which is the screen after the last key.
    const ToolRun small = workspace.run({QStringLiteral("--walk"), QStringLiteral("Menü.asm"),
                                         QStringLiteral("--display"), QStringLiteral("6x1"), QStringLiteral("--keys"),
                                         QStringLiteral("enter enter")});
    QCOMPARE(small.exitCode, 0);
    QVERIFY2(small.standardOutput.endsWith("Menü 2: Start > Messen\n  +------+\n> |Spannu|\n  +------+\n"),
             small.standardOutput.constData());
}

void TestMenu2AsmTables::walksLinesOfKeysFromStandardInput()
{
    const Workspace workspace;
    // runTool is passed no input, so this test drives QProcess itself to write to the tool.
    QProcess process;
    process.setWorkingDirectory(workspace.directory.path());
    process.start(QStringLiteral(MENU2ASM_PATH), {QStringLiteral("--walk"), QStringLiteral("Menü.asm")});
    process.write("\n"       // an empty line is Enter
                  "d e\n"    // two keys in one line
                  "\x1b[A\n" // the arrow up, as a terminal passes it in a line
                  "links\n"  // no key: said, and the walk goes on
                  "q\n"
                  "down\n"); // after q nothing more is read
    // Gives the tool an end of input, so a walk that missed the q would still end rather than wait
    // for keys until the 60-second timeout.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // The exact count also guards the end of the walk: a "down" read after q would add a heading.
    QCOMPARE(output.count(QStringLiteral("\n-- ")), 5);
    QVERIFY(output.contains(QStringLiteral("-- up --\nMenü 1: Start\n  +--------------------+\n> |Messen")));
    QVERIFY(output.contains(QStringLiteral("Unbekannte Taste „links“.")));
}

// The export writes no such tables, so there is nothing to walk: the reasons, one an entry.
void TestMenu2AsmTables::refusesToWalkWhatTheExportRefuses()
{
    const Workspace workspace;
    // In "a, b" the comma is the second character, hence place 2 in the message. "1+1" is worked
    // out to 2 and must be above the menu count, here also 2, so equality is already refused.
    writeBytes(workspace.path(QStringLiteral("Menü.txt")), "1-Start|\r\n1.1-Zwei|a, b\r\n1.2-Drei|1+1\r\n");
    const ToolRun run = workspace.run(
        {QStringLiteral("--walk"), QStringLiteral("Menü.txt"), QStringLiteral("--keys"), QStringLiteral("enter")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.standardOutput, QByteArray());
    const QStringList lines = run.standardError.split(u'\n', Qt::SkipEmptyParts);
    // Both entries are reported in one run; the tool must not stop at the first.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        lines[0].startsWith(QStringLiteral("menu2asm: Menü.txt: Die Funktion des Eintrags „Start > Zwei“ enthält an "
                                           "Stelle 2 ein Komma")),
        qPrintable(lines[0]));
    QVERIFY2(
        lines[1].startsWith(QStringLiteral("menu2asm: Menü.txt: Die Funktion „1+1“ des Eintrags „Start > Drei“ hat "
                                           "den Wert 2 (0002h), nicht über der Menüanzahl 2")),
        qPrintable(lines[1]));
}

void TestMenu2AsmTables::recoversAMenuFile()
{
    const Workspace workspace;
    const ToolRun run = workspace.run(
        {QStringLiteral("--recover"), QStringLiteral("Menü.asm"), QStringLiteral("-o"), QStringLiteral("Neu.txt")});
    QCOMPARE(run.exitCode, 0);
    // The export's own file holds nothing that the menu file cannot.
    QCOMPARE(run.standardError, QString());
    QCOMPARE(readBytes(workspace.path(QStringLiteral("Neu.txt"))),
             QByteArray("1-Start|\r\n1.1-Messen|\r\n1.1.1-Spannung|MessU\r\n1.1.2-Strom|MessI\r\n1.2-Info|\r\n"));

    // Closes the circle: exporting the recovered menu file must give the original assembler file
    // byte for byte. It needs the Neu.txt written by the first run.
    const ToolRun again = workspace.run({QStringLiteral("Neu.txt"), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(again.standardOutput, readBytes(measuringAsm));

    const ToolRun toOutput = workspace.run(
        {QStringLiteral("--recover"), QStringLiteral("Menü.asm"), QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(toOutput.standardOutput, readBytes(workspace.path(QStringLiteral("Neu.txt"))));

    // A menu file cannot be recovered from, and the refusal must not leave an output file behind.
    const ToolRun menuFile = workspace.run(
        {QStringLiteral("--recover"), QStringLiteral("Menü.txt"), QStringLiteral("-o"), QStringLiteral("Neu2.txt")});
    QCOMPARE(menuFile.exitCode, 1);
    QVERIFY(!QFile::exists(workspace.path(QStringLiteral("Neu2.txt"))));

    // "./Menü.asm" is the input file under another spelling, which a plain comparison of the two
    // names would miss. The input must survive unchanged.
    const ToolRun ontoItself = workspace.run(
        {QStringLiteral("--recover"), QStringLiteral("Menü.asm"), QStringLiteral("-o"), QStringLiteral("./Menü.asm")});
    QCOMPARE(ontoItself.exitCode, 1);
    QCOMPARE(readBytes(workspace.path(QStringLiteral("Menü.asm"))), readBytes(measuringAsm));
}

void TestMenu2AsmTables::refusesWrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString asmFile = QStringLiteral("Menü.asm");
    QTest::newRow("two modes") << QStringList{QStringLiteral("--check"), QStringLiteral("--walk"), asmFile};
    QTest::newRow("three files") << QStringList{QStringLiteral("--check"), asmFile, asmFile, asmFile};
    // Two files for --check must be one of each kind.
    QTest::newRow("two assembler files") << QStringList{QStringLiteral("--check"), asmFile, asmFile};
    QTest::newRow("width without check") << QStringList{QStringLiteral("--width"), QStringLiteral("20"), asmFile};
    QTest::newRow("width not a number") << QStringList{QStringLiteral("--check"), QStringLiteral("--width"),
                                                       QStringLiteral("breit"), asmFile};
    QTest::newRow("keys without walk") << QStringList{QStringLiteral("--keys"), QStringLiteral("up"), asmFile};
    // "up" is valid and "links" is not. As the test expects an empty standard output, the whole
    // list has to be checked before the first key is walked. On standard input the same word is
    // only reported and the walk goes on.
    QTest::newRow("unknown key") << QStringList{QStringLiteral("--walk"), asmFile, QStringLiteral("--keys"),
                                                QStringLiteral("up links")};
    // "20" lacks the form of columns and rows, such as 6x1.
    QTest::newRow("display of no size") << QStringList{QStringLiteral("--walk"), asmFile, QStringLiteral("--display"),
                                                       QStringLiteral("20")};
    QTest::newRow("recover without -o") << QStringList{QStringLiteral("--recover"), asmFile};
    QTest::newRow("check with -o") << QStringList{QStringLiteral("--check"), asmFile, QStringLiteral("-o"),
                                                  QStringLiteral("x")};
}

void TestMenu2AsmTables::refusesWrongUsage()
{
    QFETCH(QStringList, arguments);
    const Workspace workspace;
    const ToolRun run = workspace.run(arguments);
    QCOMPARE(run.exitCode, 2);
    // A usage error is a single line that starts with the program's name.
    QVERIFY2(run.standardError.startsWith(QStringLiteral("menu2asm: ")), qPrintable(run.standardError));
    QCOMPARE(run.standardError.count(u'\n'), 1);
    QCOMPARE(run.standardOutput, QByteArray());
}

// The menu file and the assembler file are read side by side; the refusal is that of the first
// file named that cannot be read, whatever was read first.
void TestMenu2AsmTables::refusesTheFirstFileItCannotRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("menuReadable");
    QTest::addColumn<bool>("asmReadable");
    QTest::addColumn<QString>("refusal");

    const QString menu = QStringLiteral("Menü.txt");
    const QString assembler = QStringLiteral("Menü.asm");
    const QStringList menuFirst{QStringLiteral("--check"), menu, assembler};
    const QStringList asmFirst{QStringLiteral("--check"), assembler, menu};
    const QString menuRefused = QStringLiteral("menu2asm: Menü.txt: Zeile 2: Das „-“ hinter der Gliederungsnummer "
                                               "fehlt.\n");
    const QString asmRefused = QStringLiteral("menu2asm: Menü.asm: Zeile 2, Spalte 12: Erwartet wird „DB“ hinter "
                                              "„MenueText:“.\n");
    QTest::newRow("both, the menu file first") << menuFirst << false << false << menuRefused;
    QTest::newRow("both, the assembler file first") << asmFirst << false << false << asmRefused;
    QTest::newRow("the menu file, named first") << menuFirst << false << true << menuRefused;
    QTest::newRow("the menu file, named second") << asmFirst << false << true << menuRefused;
    QTest::newRow("the assembler file, named first") << asmFirst << true << false << asmRefused;
    QTest::newRow("the assembler file, named second") << menuFirst << true << false << asmRefused;
}

void TestMenu2AsmTables::refusesTheFirstFileItCannotRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, menuReadable);
    QFETCH(bool, asmReadable);
    QFETCH(QString, refusal);
    const Workspace workspace;
    if (!menuReadable)
        writeBytes(workspace.path(QStringLiteral("Menü.txt")), "1-Start|\r\n2 Info|\r\n");
    if (!asmReadable)
        writeBytes(workspace.path(QStringLiteral("Menü.asm")), "MenueEntrys: DB 1\nMenueText: DW 3\n");

    const ToolRun run = workspace.run(arguments);

    QCOMPARE(run.standardError, refusal);
    QCOMPARE(run.standardOutput, QByteArray());
    QCOMPARE(run.exitCode, 1);
}

// The assembler file is checked while the menu file is read; where the export refuses the menu
// file, its refusal is all that is printed, not the assembler file's findings made meanwhile.
void TestMenu2AsmTables::givesTheExportsRefusalAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("the menu file first") << QStringList{QStringLiteral("--check"), QStringLiteral("Menü.txt"),
                                                        QStringLiteral("Menü.asm")};
    QTest::newRow("the assembler file first")
        << QStringList{QStringLiteral("--check"), QStringLiteral("Menü.asm"), QStringLiteral("Menü.txt")};
}

void TestMenu2AsmTables::givesTheExportsRefusalAlone()
{
    QFETCH(QStringList, arguments);
    const Workspace workspace;
    writeBytes(workspace.path(QStringLiteral("Menü.txt")), "1-Start|\r\n1.1-Zwei|a, b\r\n");

    const ToolRun run = workspace.run(arguments);

    QCOMPARE(run.outputText(),
             QStringLiteral("Menü.txt: Fehler: Die Funktion des Eintrags „Start > Zwei“ enthält an Stelle 2 ein Komma "
                            "außerhalb von Anführungszeichen: der Assembler schreibt daraus mehr als ein Wort, und "
                            "jedes spätere Kommando der Tabelle verschiebt sich. Ein Eintrag springt eine Routine an, "
                            "einen Namen, eine Adresse oder einen Ausdruck ohne Komma; ein Komma als Zeichen steht in "
                            "Anführungszeichen („','“).\n"));
    QCOMPARE(run.standardError, QString());
    QCOMPARE(run.exitCode, 1);
}

// Needs no display, as it creates only a QCoreApplication. The moc output is included because the
// Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestMenu2AsmTables)
#include "tst_menu2asmtables.moc"
