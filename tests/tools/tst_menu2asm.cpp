#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "sanitizers.h"
#include "testfiles.h"
#include "toolrun.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>
#include <system_error>

using TestFiles::readBytes;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TOOL_TEST_CASES "/") + name;
}

// The measuring menu: the menu file of the window's golden case, the assembler file of the
// export's.
const QString measuringMenu = QStringLiteral(MEASURING_CASE "/menu.txt");
const QString measuringAsm = QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm");

// Relative file names in the arguments are resolved against workingDirectory, so tests can pass
// bare names such as Menü.txt.
ToolRun runMenu2asm(const QStringList &arguments, const QString &workingDirectory)
{
    return runTool(QStringLiteral(MENU2ASM_PATH), arguments, workingDirectory);
}

} // namespace

class TestMenu2Asm : public QObject
{
    Q_OBJECT

private slots:
    void convertsOrRefuses_data();
    void convertsOrRefuses();
    void showsHelpAndVersion();
    void refusesToOverwriteItsInput_data();
    void refusesToOverwriteItsInput();
    void allocationFailureIsARefusal_data();
    void allocationFailureIsARefusal();
    void recoverRefusesAFileOverTheBound();
    void memoryCapIsARefusal_data();
    void memoryCapIsARefusal();
    void lostStandardOutputIsARefusal_data();
    void lostStandardOutputIsARefusal();
};

// An empty value has a meaning in three columns: no menuFixture means that the directory starts
// without a menu file, no writtenFile that no file may be added, and no errorStart that standard
// error must stay empty.
void TestMenu2Asm::convertsOrRefuses_data()
{
    QTest::addColumn<QString>("menuFixture");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("writtenFile");
    QTest::addColumn<QString>("errorStart");

    const QString menuFile = QStringLiteral("Menü.txt");
    const QString menu = measuringMenu;
    const QString none;
    const QString refused = QStringLiteral("menu2asm: ");

    // Without -o the output stands beside the input with its suffix exchanged: Menü.txt gives
    // Menü.asm. The umlaut also takes a name beyond ASCII through the command line.
    QTest::newRow("beside the menu file") << menu << QStringList{menuFile} << 0 << QStringLiteral("Menü.asm") << none;
    // The temporary directory does not exist yet when the rows are built, so %DIR% holds its place
    // until convertsOrRefuses fills it in.
    QTest::newRow("beside an absolute menu file")
        << menu << QStringList{QStringLiteral("%DIR%/Menü.txt")} << 0 << QStringLiteral("Menü.asm") << none;
    QTest::newRow("-o") << menu << QStringList{menuFile, QStringLiteral("-o"), QStringLiteral("menu.inc")} << 0
                        << QStringLiteral("menu.inc") << none;
    QTest::newRow("--output first") << menu
                                    << QStringList{QStringLiteral("--output"), QStringLiteral("menu.inc"), menuFile}
                                    << 0 << QStringLiteral("menu.inc") << none;

    // From here on the command line is well formed, but the menu or a file prevents the
    // conversion: exit code 1.
    QTest::newRow("malformed") << fixture(QStringLiteral("malformed.txt")) << QStringList{menuFile} << 1 << none
                               << QStringLiteral("menu2asm: Zeile 2: ");
    QTest::newRow("empty") << fixture(QStringLiteral("empty.txt")) << QStringList{menuFile} << 1 << none
                           << QStringLiteral("menu2asm: Das Menü ist leer.");
    QTest::newRow("apostrophe") << fixture(QStringLiteral("apostrophe.txt")) << QStringList{menuFile} << 1 << none
                                << QStringLiteral(
                                       "menu2asm: Der Text des Eintrags „Start > Don't“ ergibt bei Zeichen 5 "
                                       "keine Liste von Bytes");
    QTest::newRow("missing") << none << QStringList{menuFile} << 1 << none
                             << QStringLiteral("menu2asm: Die Datei „Menü.txt“ gibt es nicht.");
    // Nothing creates the directory "fehlt", so the output file cannot be opened. Only the start
    // of the message is compared, up to the file name.
    QTest::newRow("unwritable output") << menu
                                       << QStringList{menuFile, QStringLiteral("-o"), QStringLiteral("fehlt/menu.inc")}
                                       << 1 << none << QStringLiteral("menu2asm: Die Datei „");

    // From here on the command line itself is wrong, which gives exit code 2 although a usable
    // menu file is present.
    QTest::newRow("no menu file") << menu << QStringList() << 2 << none << refused;
    QTest::newRow("two menu files") << menu << QStringList{menuFile, menuFile} << 2 << none << refused;
    QTest::newRow("unknown option") << menu << QStringList{QStringLiteral("-x"), menuFile} << 2 << none
                                    << QStringLiteral("menu2asm: Unbekannte Option „-x“.");
    QTest::newRow("-o without a file") << menu << QStringList{menuFile, QStringLiteral("-o")} << 2 << none << refused;
    QTest::newRow("-o with an empty name")
        << menu << QStringList{menuFile, QStringLiteral("-o"), QString()} << 2 << none << refused;
}

void TestMenu2Asm::convertsOrRefuses()
{
    QFETCH(QString, menuFixture);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, writtenFile);
    QFETCH(QString, errorStart);
    QTemporaryDir directory;
    QStringList filesBefore;
    if (!menuFixture.isEmpty()) {
        // Every fixture is copied to the same name, so the rows can use Menü.txt whatever the
        // source is called.
        QVERIFY(QFile::copy(menuFixture, directory.filePath(QStringLiteral("Menü.txt"))));
        filesBefore.append(QStringLiteral("Menü.txt"));
    }
    arguments.replaceInStrings(QStringLiteral("%DIR%"), directory.path());

    const ToolRun run = runMenu2asm(arguments, directory.path());

    QCOMPARE(run.exitCode, exitCode);
    if (errorStart.isEmpty()) {
        QCOMPARE(run.standardError, QString());
    } else {
        QVERIFY2(run.standardError.startsWith(errorStart), qPrintable(run.standardError));
        // One line break in all, and that at the end, means that the message is exactly one line.
        QCOMPARE(run.standardError.count(u'\n'), 1);
        QVERIFY(run.standardError.endsWith(u'\n'));
    }
    // The directory must hold what it held before plus the one expected file. For a refusal this
    // shows that no partial or temporary output was left.
    QStringList filesAfter = filesBefore;
    if (!writtenFile.isEmpty()) {
        filesAfter.append(writtenFile);
        // The successful rows all start from the measuring menu, so a single expected file serves
        // them all, compared byte for byte.
        QCOMPARE(readBytes(directory.filePath(writtenFile)), readBytes(measuringAsm));
    }
    filesAfter.sort();
    // AllEntries covers subdirectories too, so a directory created for the "fehlt" row would also
    // be noticed. Both lists are sorted by name, as QCOMPARE depends on the order.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), filesAfter);
}

void TestMenu2Asm::showsHelpAndVersion()
{
    QTemporaryDir directory;

    const ToolRun help = runMenu2asm({QStringLiteral("--help")}, directory.path());
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.outputText().contains(QStringLiteral("[Optionen] DATEI")), qPrintable(help.outputText()));
    QVERIFY(help.outputText().contains(QStringLiteral("-o, --output <ASMDATEI>")));
    // Qt's command line parser can list further options of its own under --help-all; equal texts
    // show that there are none to add here.
    const ToolRun helpAll = runMenu2asm({QStringLiteral("--help-all")}, directory.path());
    QCOMPARE(helpAll.exitCode, 0);
    QCOMPARE(helpAll.outputText(), help.outputText());
    // Without arguments the tool fails with a usage error. Only the end is compared, which lists
    // the four ways to call the tool.
    const ToolRun usage = runMenu2asm({}, directory.path());
    QCOMPARE(usage.exitCode, 2);
    QVERIFY2(usage.standardError.endsWith(QStringLiteral(
                 " Aufruf: menu2asm MENÜDATEI [-o ASMDATEI], menu2asm --check DATEI [DATEI], menu2asm --walk DATEI, "
                 "menu2asm --recover ASMDATEI -o MENÜDATEI\n")),
             qPrintable(usage.standardError));

    const ToolRun version = runMenu2asm({QStringLiteral("--version")}, directory.path());
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.outputText(), QStringLiteral("menu2asm " MENU2ASM_VERSION "\n"));
}

// The column link says what link.asm is: a symbolic link, a hard link or, if empty, absent. Each
// row leads the output to the menu file by another route.
void TestMenu2Asm::refusesToOverwriteItsInput_data()
{
    QTest::addColumn<QString>("menuFile");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("arguments");

    const QString menuFile = QStringLiteral("Menü.txt");
    const QString o = QStringLiteral("-o");
    QTest::newRow("-o the menu file") << menuFile << QString() << QStringList{menuFile, o, menuFile};
    // The extra "/./" names the same file with a different string, so comparing the names as text
    // would not find the match.
    QTest::newRow("-o the menu file, written otherwise")
        << menuFile << QString() << QStringList{menuFile, o, QStringLiteral("%DIR%/./Menü.txt")};
    QTest::newRow("-o a symbolic link to the menu file")
        << menuFile << QStringLiteral("symbolic") << QStringList{menuFile, o, QStringLiteral("link.asm")};
    // A hard link has a path of its own that resolves to nothing else; only the identity of the
    // file shows that both names are one.
    QTest::newRow("-o a hard link of the menu file")
        << menuFile << QStringLiteral("hard") << QStringList{menuFile, o, QStringLiteral("link.asm")};
    // No -o is needed here: exchanging the suffix of menu.asm for .asm gives the input's own name.
    QTest::newRow("a menu file named like its assembler file")
        << QStringLiteral("menu.asm") << QString() << QStringList{QStringLiteral("menu.asm")};
}

void TestMenu2Asm::refusesToOverwriteItsInput()
{
    QFETCH(QString, menuFile);
    QFETCH(QString, link);
    QFETCH(QStringList, arguments);
    QTemporaryDir directory;
    const QString menuPath = directory.filePath(menuFile);
    QVERIFY(QFile::copy(measuringMenu, menuPath));
    const QString linkPath = directory.filePath(QStringLiteral("link.asm"));
    if (link == u"symbolic") {
        QVERIFY(QFile::link(menuPath, linkPath));
    } else if (link == u"hard") {
        std::error_code error;
        // The UTF-16 strings keep the umlaut independent of the narrow encoding. The overload with
        // an error code does not throw when the file system refuses, so the test can be skipped
        // instead.
        std::filesystem::create_hard_link(menuPath.toStdU16String(), linkPath.toStdU16String(), error);
        if (error)
            QSKIP("this file system has no hard links");
    }
    // Listed after the link is made, so the link is among the files that have to remain.
    const QStringList filesBefore = QDir(directory.path()).entryList(QDir::Files, QDir::Name);
    arguments.replaceInStrings(QStringLiteral("%DIR%"), directory.path());

    const ToolRun run = runMenu2asm(arguments, directory.path());

    // The command line is well formed, so this is a refusal with 1 and not a usage error with 2.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.standardError.startsWith(QStringLiteral("menu2asm: Die Assemblerdatei „")),
             qPrintable(run.standardError));
    QVERIFY2(run.standardError.endsWith(QStringLiteral("“ ist die Menüdatei selbst; sie bleibt, wie sie ist.\n")),
             qPrintable(run.standardError));
    // The name alone would also survive an overwrite, so the content is compared with the source
    // as well.
    QCOMPARE(readBytes(menuPath), readBytes(measuringMenu));
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files, QDir::Name), filesBefore);
}

// One row for each mode. Both input files exist for every row, and only "recover" names a new
// file, Neu.txt.
void TestMenu2Asm::allocationFailureIsARefusal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("convert") << QStringList{u"Menü.txt"_qs, u"-o"_qs, u"-"_qs};
    QTest::newRow("check") << QStringList{u"--check"_qs, u"Menü.txt"_qs};
    QTest::newRow("recover") << QStringList{u"--recover"_qs, u"Menü.asm"_qs, u"-o"_qs, u"Neu.txt"_qs};
}

// The address sanitizer fails every allocation above 8 MB here, as a full memory would: an
// input of 40 MB must be refused instead of ending the process.
void TestMenu2Asm::allocationFailureIsARefusal()
{
    QFETCH(QStringList, arguments);
    if (!Sanitizers::address)
        QSKIP("only the sanitizer build can make allocations fail");
    QTemporaryDir directory;
    for (const QString &name : {u"Menü.txt"_qs, u"Menü.asm"_qs}) {
        QFile file(directory.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing any data; the content reads as zero bytes. It does not
        // matter, since reading 40 MB already needs more than the 8 MB allowed.
        QVERIFY(file.resize(40 * 1024 * 1024));
    }
    QProcess process;
    process.setWorkingDirectory(directory.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // allocator_may_return_null lets a refused allocation return null, where the sanitizer would
    // otherwise end the process itself. Leak detection is off so that a leak report cannot change
    // the exit code or follow the message.
    environment.insert(u"ASAN_OPTIONS"_qs, u"max_allocation_size_mb=8:allocator_may_return_null=1:detect_leaks=0"_qs);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MENU2ASM_PATH), arguments);
    QVERIFY(process.waitForFinished(60000));

    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Only the end is compared, as the sanitizer may print its own warning about the failed
    // allocation first. The expected text is converted to the local encoding because raw bytes of
    // the child are read.
    QVERIFY2(process.readAllStandardError().trimmed().endsWith(
                 u"Der Arbeitsspeicher reicht dafür nicht aus; nichts wurde geändert."_qs.toLocal8Bit()),
             "no refusal for the memory");
    QVERIFY(!QFile::exists(directory.filePath(u"Neu.txt"_qs)));
}

// A chain of 16,400 menus fits an assembler file of 1 MB, but its outline numbers, up to
// 16,400 numbers long, make a menu file of more than 256 MiB, which the reader refuses: it is
// refused before anything of it is built or written.
void TestMenu2Asm::recoverRefusesAFileOverTheBound()
{
    // An entry at depth d has a number of 2d - 1 characters, such as 1.1.1 for 3, and these add up
    // to 16,400 * 16,400 = 268,960,000. Five more bytes a line for "-A|" and the line break, and
    // one for the R of the last, give the 269,042,001 of the expected message. A chain of 16,381
    // would still fit.
    constexpr int menus = 16400;
    QByteArray entrys = "MenueEntrys: DB 02h";
    QByteArray text = "MenueText: DB 'A', 00h\n";
    QByteArray cmdPos = "MenueCmdPos: DB 01h";
    QByteArray cmd = "MenueCmd: DW 0001h\n";
    for (int menu = 1; menu < menus; ++menu) {
        entrys += ", 02h";
        text += " DB 'A', 00h\n";
        // Each menu's only entry leads to the next menu, and the last one names the command R,
        // which ends the chain. Padding to four digits makes every number start with a digit, from
        // 0002h for menu 1 to 400Fh for menu 16,398.
        cmdPos += ", 01h";
        cmd += menu < menus - 1 ? " DW " + QByteArray::number(menu + 1, 16).rightJustified(4, '0').toUpper() + "h\n"
                                : QByteArray(" DW R\n");
    }
    QTemporaryDir directory;
    TestFiles::writeBytes(directory.filePath(u"Kette.asm"_qs), entrys + '\n' + text + cmdPos + '\n' + cmd);

    const ToolRun run = runMenu2asm({u"--recover"_qs, u"Kette.asm"_qs, u"-o"_qs, u"Neu.txt"_qs}, directory.path());

    QCOMPARE(run.exitCode, 1);
    // The whole of standard error is compared, so no other output may accompany the refusal.
    QCOMPARE(run.standardError,
             u"menu2asm: Kette.asm: Die Menüdatei wird nicht geschrieben: Sie wäre 269.042.001 Bytes "
             u"groß, größer als 256 MiB (268.435.456 Bytes), und ließe sich nicht mehr laden.\n"_qs);
    QVERIFY(!QFile::exists(directory.filePath(u"Neu.txt"_qs)));
}

// The outputs are called Neu.asm and Neu.txt, so that no row writes over the two input files that
// all rows share.
void TestMenu2Asm::memoryCapIsARefusal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("convert") << QStringList{u"Menü.txt"_qs, u"-o"_qs, u"Neu.asm"_qs};
    QTest::newRow("check an assembler file") << QStringList{u"--check"_qs, u"Menü.asm"_qs};
    QTest::newRow("walk an assembler file") << QStringList{u"--walk"_qs, u"Menü.asm"_qs, u"--keys"_qs, u"down"_qs};
    QTest::newRow("recover") << QStringList{u"--recover"_qs, u"Menü.asm"_qs, u"-o"_qs, u"Neu.txt"_qs};
    QTest::newRow("check a menu file") << QStringList{u"--check"_qs, u"Menü.txt"_qs};
    QTest::newRow("walk a menu file") << QStringList{u"--walk"_qs, u"Menü.txt"_qs, u"--keys"_qs, u"down"_qs};
    QTest::newRow("check a menu file and its assembler file")
        << QStringList{u"--check"_qs, u"Menü.txt"_qs, u"Menü.asm"_qs};
}

// A menu of 20,000 entries, 60 to a menu, every third entry without a routine, so that --check
// names entries in its warnings; run with ever more memory for what new allocates, from 64 KB
// up to the cap at which the mode succeeds, in steps of a 64th of the cap (at least 16 KB), so
// that the failing allocation falls on each of the kinds a mode makes on its way: whatever
// allocation fails, in reading the files or in each mode's own work (an optimized mode may
// need less than 1 MB of it), the mode refuses.
void TestMenu2Asm::memoryCapIsARefusal()
{
    QFETCH(QStringList, arguments);
#ifndef MENU2ASM_CAPPED_PATH
    QSKIP("menu2asm with a memory cap is built on Linux only");
#else
    // Made once for all rows, which must leave it as it is.
    static QTemporaryDir directory;
    if (!QFile::exists(directory.filePath(u"Menü.asm"_qs))) {
        QByteArray menu;
        std::vector<QByteArray> outline;
        std::vector<int> children;
        constexpr int entries = 20000;
        constexpr int perMenu = 60;
        for (int i = 0; i < entries; ++i) {
            if (i < perMenu) {
                outline.push_back(QByteArray::number(i + 1));
            } else {
                const size_t parent = size_t(i / perMenu - 1);
                children.resize(outline.size());
                outline.push_back(outline[parent] + '.' + QByteArray::number(++children[parent]));
            }
            menu += outline.back() + (i % 3 == 0 ? "-P|\r\n" : "-P|R\r\n");
        }
        TestFiles::writeBytes(directory.filePath(u"Menü.txt"_qs), menu);
        QCOMPARE(runMenu2asm({u"Menü.txt"_qs}, directory.path()).exitCode, 0);
    }

    // Four runs at a time, each in a folder of its own with copies of the files.
    constexpr int concurrent = 4;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    for (int i = 0; i < concurrent; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        for (const QString &name : {u"Menü.txt"_qs, u"Menü.asm"_qs})
            QVERIFY(QFile::copy(directory.filePath(name), folders.back()->filePath(name)));
    }
    const auto nextLimit = [](qint64 limit) { return limit + std::max<qint64>(16 * 1024, limit / 64); };
    constexpr qint64 enough = 256 * 1024 * 1024;
    int refusals = 0;
    qint64 succeededAt = 0;
    for (qint64 limit = 64 * 1024; succeededAt == 0;) {
        QVERIFY2(limit < enough, "the mode fails even with 256 MB");
        std::vector<std::pair<qint64, std::unique_ptr<QProcess>>> runs;
        for (int i = 0; i < concurrent; ++i, limit = nextLimit(limit)) {
            auto process = std::make_unique<QProcess>();
            process->setWorkingDirectory(folders[size_t(i)]->path());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"ASAN_OPTIONS"_qs,
                               u"max_allocation_size_mb=%1:allocator_may_return_null=1:"
                               u"detect_leaks=0:alloc_dealloc_mismatch=0"_qs.arg(std::max<qint64>(1, limit >> 20)));
            environment.insert(u"MENU2ASM_ALLOCATION_LIMIT"_qs, QString::number(limit));
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral(MENU2ASM_CAPPED_PATH), arguments);
            runs.emplace_back(limit, std::move(process));
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            QProcess &process = *runs[i].second;
            QVERIFY(process.waitForFinished(60000));
            const QByteArray standardError = process.readAllStandardError();
            const QByteArray context = "with " + QByteArray::number(runs[i].first)
                                       + " bytes: " + standardError.right(300);
            QVERIFY2(process.exitStatus() == QProcess::NormalExit
                         && (process.exitCode() == 0 || process.exitCode() == 1),
                     context.constData());
            const QString folder = folders[i]->path();
            if (process.exitCode() == 0) {
                if (succeededAt == 0)
                    succeededAt = runs[i].first;
                QFile::remove(folder + u"/Neu.asm"_qs);
                QFile::remove(folder + u"/Neu.txt"_qs);
                continue;
            }
            ++refusals;
            QVERIFY2(standardError.trimmed().endsWith(
                         u"Der Arbeitsspeicher reicht dafür nicht aus; nichts wurde geändert."_qs.toLocal8Bit()),
                     context.constData());
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                     QStringList({u"Menü.asm"_qs, u"Menü.txt"_qs}));
        }
    }
    QVERIFY(refusals > 0);
#endif
}

void TestMenu2Asm::lostStandardOutputIsARefusal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");

    const QString asmFile = u"Menü.asm"_qs;
    const QString menuFile = u"Menü.txt"_qs;
    // Warnings for entries without a routine: many lines, more than a buffer holds.
    QTest::newRow("check an assembler file") << QStringList{u"--check"_qs, asmFile} << QByteArray();
    QTest::newRow("check a menu file") << QStringList{u"--check"_qs, menuFile} << QByteArray();
    QTest::newRow("check a menu file and its assembler file")
        << QStringList{u"--check"_qs, menuFile, asmFile} << QByteArray();
    // One short screen, lost only when it is flushed at the end.
    QTest::newRow("walk, keys given") << QStringList{u"--walk"_qs, asmFile, u"--keys"_qs, u"down"_qs} << QByteArray();
    QTest::newRow("walk, keys typed") << QStringList{u"--walk"_qs, menuFile} << QByteArray("d\ne\nb\nq\n");
    QTest::newRow("export to standard output") << QStringList{menuFile, u"-o"_qs, u"-"_qs} << QByteArray();
    QTest::newRow("recover to standard output")
        << QStringList{u"--recover"_qs, asmFile, u"-o"_qs, u"-"_qs} << QByteArray();
    QTest::newRow("help") << QStringList{u"--help"_qs} << QByteArray();
    QTest::newRow("version") << QStringList{u"--version"_qs} << QByteArray();
}

// Standard output on a full device: whatever a mode prints, its loss is a refusal with one
// message, as for a file that cannot be written, and never a success.
void TestMenu2Asm::lostStandardOutputIsARefusal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    if (!QFileInfo::exists(u"/dev/full"_qs))
        QSKIP("the system has no /dev/full");
    QTemporaryDir directory;
    QByteArray menu;
    for (int top = 1; top <= 20; ++top) {
        menu += QByteArray::number(top) + "-P|\r\n";
        for (int child = 1; child < 20; ++child)
            menu += QByteArray::number(top) + '.' + QByteArray::number(child) + "-P|\r\n";
    }
    TestFiles::writeBytes(directory.filePath(u"Menü.txt"_qs), menu);
    QCOMPARE(runMenu2asm({u"Menü.txt"_qs}, directory.path()).exitCode, 0);

    QProcess process;
    process.setWorkingDirectory(directory.path());
    process.setStandardOutputFile(u"/dev/full"_qs);
    process.start(QStringLiteral(MENU2ASM_PATH), arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(standardError.endsWith(u"menu2asm: Die Standardausgabe kann nicht geschrieben werden.\n"_qs),
             qPrintable(standardError));
    QCOMPARE(standardError.count(u"Standardausgabe"_qs), 1);
    QCOMPARE(process.exitCode(), 1);
}

QTEST_GUILESS_MAIN(TestMenu2Asm)
#include "tst_menu2asm.moc"
