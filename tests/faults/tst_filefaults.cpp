#include "editorfiles.h"
#include "asmexport.h"
#include "menufile.h"
#include "recoveryfile.h"
#include "editorstate.h"
#include "nodetag.h"
#include "sanitizers.h"
#include "testfiles.h"
#include "textfilewriter.h"
#include "toolrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

const QByteArray oldMenu = "1-Alt|Bleibt\r\n";
const QByteArray oldAsm = "; alte Tabellen\r\n";

// 10 top-level entries with 20 children of 20 children each: 4,210 entries, about 100 KB in
// either file, every menu within the device's limits.
void buildLargeMenu(MenuTree &tree)
{
    int serial = 0;
    const std::function<void(MenuNode *, int)> addLevel = [&](MenuNode *parent, int depth) {
        const int count = depth == 0 ? 10 : 20;
        for (int i = 0; i < count; ++i) {
            const QString key = u'.' + QString::number(++serial);
            MenuNode *node = tree.addChildTo(parent, key,
                                             QStringLiteral("Punkt%1").arg(serial % 100, 2, 10, QChar(u'0')));
            if (depth < 2)
                addLevel(node, depth + 1);
            else
                setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(serial));
        }
    };
    addLevel(nullptr, 0);
}

// What the user sees of the tree; menu numbers, which every export rewrites, are left out.
QStringList snapshotOf(const EditorState &state)
{
    QStringList lines;
    state.tree().forEachNode([&](MenuNode *node) {
        lines.append(QString(2 * node->level(), u' ') + node->key() + u' ' + node->text() + u'|' + functionTextOf(node));
    });
    lines.append(u"field: "_qs + state.functionText());
    lines.append(u"last key: "_qs + state.lastKey());
    return lines;
}

bool isRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// A tmpfs of a few pages of its own, mounted for as long as the object lives; mounted()
// is false where this process may not mount one.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &path, const QString &mode = u"0755"_qs) : m_path(path)
    {
        if (!isRoot() || QStandardPaths::findExecutable(u"mount"_qs).isEmpty())
            return;
        m_mounted = runQuietly(u"mount"_qs,
                               {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=64k,mode="_qs + mode, u"tmpfs"_qs, path});
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            runQuietly(u"umount"_qs, {m_path});
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    bool remountReadOnly() { return runQuietly(u"mount"_qs, {u"-o"_qs, u"remount,ro"_qs, m_path}); }

private:
    QString m_path;
    bool m_mounted = false;
};

// The command that runs a program as an unprivileged user; empty when this process is
// unprivileged already, nullopt when it is root and no tool to drop the rights exists.
std::optional<QStringList> unprivilegedPrefix()
{
    if (!isRoot())
        return QStringList();
    if (const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_qs); !setpriv.isEmpty())
        return QStringList{setpriv, u"--reuid=65534"_qs, u"--regid=65534"_qs, u"--clear-groups"_qs, u"--"_qs};
    if (const QString runuser = QStandardPaths::findExecutable(u"runuser"_qs); !runuser.isEmpty())
        return QStringList{runuser, u"-u"_qs, u"nobody"_qs, u"--"_qs};
    return std::nullopt;
}

// Qt's permission flags for a Unix mode such as 0644: one hexadecimal digit each for owner,
// group and others, where Unix has one octal digit.
QFileDevice::Permissions permissionsOf(int mode)
{
    return QFileDevice::Permissions((((mode >> 6) & 7) << 12) | (((mode >> 3) & 7) << 4) | (mode & 7));
}

struct HelperRun
{
    int exitCode = -1;
    QString output;
};

HelperRun runHelper(const QStringList &prefix, const QString &helper, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = prefix + QStringList{helper} + arguments;
    process.start(command.takeFirst(), command);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("faulthelper did not finish normally");
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

QStringList filesIn(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A menu of count entries, eight to a menu, each within the device's limits; two of three
// entries have a routine.
void buildMenu(MenuTree &tree, int count)
{
    std::vector<MenuNode *> nodes;
    QString key;
    for (int i = 0; i < count; ++i) {
        key = nextKey(key);
        const QString text = QStringLiteral("Menüpunkt %1").arg(i);
        MenuNode *node = i < 8 ? tree.addTopLevel(key, text) : tree.addChildTo(nodes[size_t(i / 8 - 1)], key, text);
        if (i % 3 != 0)
            setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(i));
        nodes.push_back(node);
    }
}

struct WriteRun
{
    bool written = false;
    QString message;
};

// One of the four ways a file is written: the editor's "speichern" and "export" on a menu of
// count entries in directory, and menu2asm converting or recovering into directory from
// input files in source, which this makes.
WriteRun runWrite(const QString &operation, const QString &directory, const QString &source, int count)
{
    EditorState state;
    state.startUp(directory);
    state.tree().clear();
    buildMenu(state.tree(), count);
    if (operation == u"save") {
        const Outcome outcome = saveMenuFile(state);
        return {outcome.ok(), outcome.message()};
    }
    if (operation == u"export") {
        const Outcome outcome = exportAsm(state);
        return {outcome.ok(), outcome.message()};
    }
    if (operation == u"recovery file") {
        // The window's recovery file, in the data folder below directory, of a menu file in
        // source, so that its content is the same wherever the data folder is.
        qputenv("XDG_DATA_HOME", QFile::encodeName(directory));
        state.startUp(source);
        state.tree().clear();
        buildMenu(state.tree(), count);
        const Outcome outcome = writeRecoveryFile(state);
        qunsetenv("XDG_DATA_HOME");
        return {outcome.ok(), outcome.message()};
    }
    QByteArray bytes;
    QStringList arguments;
    if (operation == u"menu2asm") {
        if (!encodeMenuFile(state.tree(), bytes))
            qFatal("the menu cannot be encoded");
        writeBytes(source + u"/Eingabe.txt"_qs, bytes);
        arguments = QStringList{source + u"/Eingabe.txt"_qs, u"-o"_qs, directory + u"/Menü.asm"_qs};
    } else {
        if (!encodeAsmFile(state.tree(), bytes))
            qFatal("the menu cannot be exported");
        writeBytes(source + u"/Eingabe.asm"_qs, bytes);
        arguments = QStringList{u"--recover"_qs, source + u"/Eingabe.asm"_qs, u"-o"_qs, directory + u"/Menü.txt"_qs};
    }
    const ToolRun run = runTool(QStringLiteral(MENU2ASM_PATH), arguments);
    // --recover names what the tables do not hold; only a refusal says more.
    QString message = run.standardError.trimmed();
    message.remove(QRegularExpression(u"^menu2asm: "_qs));
    return {run.exitCode == 0, run.exitCode == 0 ? QString() : message};
}

// The written file's path below the directory that runWrite is given.
QString targetOf(const QString &operation, const QString &source = QString())
{
    if (operation == u"recovery file") {
        return QCoreApplication::applicationName() + u"/Wiederherstellung/"_qs
               + QFileInfo(RecoveryFile::pathFor(source + u"/Menü.txt"_qs)).fileName();
    }
    return operation == u"save" || operation == u"recover" ? u"Menü.txt"_qs : u"Menü.asm"_qs;
}

// Fills the file system at directory up with the file filler, then gives back all of it but
// freeBytes.
void leaveFree(const QString &directory, qint64 freeBytes)
{
    QFile filler(directory + u"/Füllung"_qs);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        qFatal("cannot write the filler");
    const QByteArray page(4096, 'f');
    while (filler.write(page) == page.size()) {}
    const qint64 size = filler.size();
    filler.close();
    if (size < freeBytes || !QFile::resize(filler.fileName(), size - freeBytes))
        qFatal("cannot free %lld bytes", freeBytes);
}

} // namespace

class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void writeFailureNamesItsCause_data();
    void writeFailureNamesItsCause();
    void readFailureNamesItsCause_data();
    void readFailureNamesItsCause();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void failedWriteStepKeepsTheOldFile_data();
    void failedWriteStepKeepsTheOldFile();
    void failedSyncKeepsTheOldFile_data();
    void failedSyncKeepsTheOldFile();
    void nearlyFullDiskKeepsTheOldFile_data();
    void nearlyFullDiskKeepsTheOldFile();
    void streamOutputIsWrittenInto_data();
    void streamOutputIsWrittenInto();
    void replacedFileKeepsModeAndOwner_data();
    void replacedFileKeepsModeAndOwner();
    void readOnlyFileSystemIsNamed();
    void unprivilegedUser_data();
    void unprivilegedUser();
    void allocationFailureIsARefusal_data();
    void allocationFailureIsARefusal();
    void killedWhileWritingLeavesAWholeFile_data();
    void killedWhileWritingLeavesAWholeFile();
};

void TestFileFaults::writeFailureNamesItsCause_data()
{
    QTest::addColumn<bool>("exportIt");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("cause");

    QTest::newRow("save into a missing folder") << false << u"missing"_qs << u"Den Ordner „%DIR%“ gibt es nicht."_qs;
    QTest::newRow("export into a missing folder") << true << u"missing"_qs << u"Den Ordner „%DIR%“ gibt es nicht."_qs;
    QTest::newRow("save onto a folder") << false << u"folder"_qs
                                        << u"Unter diesem Namen steht ein Ordner, keine Datei."_qs;
    QTest::newRow("export onto a folder")
        << true << u"folder"_qs << u"Unter diesem Namen steht ein Ordner, keine Datei."_qs;
    QTest::newRow("save below a file") << false << u"file as folder"_qs << u"„%DIR%“ ist kein Ordner."_qs;
#ifdef Q_OS_UNIX
    // A socket can be neither replaced by a file nor written into as a stream.
    QTest::newRow("save onto a socket") << false << u"socket"_qs
                                        << u"Unter diesem Namen steht ein Socket, keine Datei; in ihn lässt sich "
                                           u"nichts schreiben."_qs;
    QTest::newRow("export onto a socket") << true << u"socket"_qs
                                          << u"Unter diesem Namen steht ein Socket, keine Datei; in ihn lässt sich "
                                             u"nichts schreiben."_qs;
#endif
}

void TestFileFaults::writeFailureNamesItsCause()
{
    QFETCH(bool, exportIt);
    QFETCH(QString, obstacle);
    QFETCH(QString, cause);
    QTemporaryDir base;
    const QString directory = base.filePath(u"ordner"_qs);
    EditorState state;
    state.startUp(directory);
    const QString target = exportIt ? asmFileName(state.menuFile()) : state.menuFile();
    if (obstacle == u"folder") {
        QVERIFY(QDir().mkpath(target));
    } else if (obstacle == u"file as folder") {
        writeBytes(directory, "keine Datei");
    }
#ifdef Q_OS_UNIX
    int socketHandle = -1;
    auto closeSocket = qScopeGuard([&] {
        if (socketHandle >= 0)
            ::close(socketHandle);
    });
    if (obstacle == u"socket") {
        QVERIFY(QDir().mkpath(directory));
        const QByteArray name = QFile::encodeName(target);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof(address.sun_path))
            QSKIP("the temporary folder's path is too long for a socket's name");
        std::copy(name.begin(), name.end(), address.sun_path);
        socketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socketHandle >= 0);
        QCOMPARE(::bind(socketHandle, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    }
#endif
    const QStringList before = snapshotOf(state);

    const Outcome outcome = exportIt ? exportAsm(state) : saveMenuFile(state);

    QCOMPARE(outcome.message(), u"Die Datei „"_qs + QDir::toNativeSeparators(target)
                                    + u"“ kann nicht geschrieben werden: "_qs
                                    + QString(cause).replace(u"%DIR%"_qs, QDir::toNativeSeparators(directory)));
    QCOMPARE(snapshotOf(state), before);
#ifdef Q_OS_UNIX
    if (obstacle == u"socket") {
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &after), 0);
        QVERIFY(S_ISSOCK(after.st_mode));
    }
#endif
}

void TestFileFaults::readFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("cause");

    QTest::newRow("folder") << u"folder"_qs << u"Unter diesem Namen steht ein Ordner, keine Datei."_qs;
    QTest::newRow("one byte beyond the bound")
        << u"too large"_qs << u"Sie ist größer als 256 MiB (268.435.456 Bytes)."_qs;
#ifdef Q_OS_UNIX
    QTest::newRow("endless device") << u"/dev/zero"_qs << u"Sie ist größer als 256 MiB (268.435.456 Bytes)."_qs;
#endif
}

void TestFileFaults::readFailureNamesItsCause()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, cause);
    QTemporaryDir directory;
    QString path = directory.filePath(u"Menü.txt"_qs);
    if (obstacle == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (obstacle == u"too large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A sparse file: its size is what matters, not its bytes.
        QVERIFY(file.resize(menuFileByteLimit + 1));
    } else {
        path = obstacle;
    }

    MenuTree scratch;
    QString lastKey = u"unverändert"_qs;
    const Outcome outcome = readMenuFile(path, scratch, lastKey);

    QCOMPARE(outcome.message(),
             u"Die Datei „"_qs + QDir::toNativeSeparators(path) + u"“ kann nicht gelesen werden: "_qs + cause);
    QVERIFY(scratch.isEmpty());
    QCOMPARE(lastKey, u"unverändert"_qs);
}

void TestFileFaults::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("exportIt");
    QTest::addColumn<bool>("throughSeam");
    QTest::newRow("save, tmpfs") << false << false;
    QTest::newRow("export, tmpfs") << true << false;
    QTest::newRow("save, seam") << false << true;
    QTest::newRow("export, seam") << true << true;
}

// On a tmpfs of 64 KB where this process may mount one (CI runs as root), and through the
// writer's seam, which takes part of a write without an error, as a full disk does, but
// without the file itself noticing.
void TestFileFaults::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, exportIt);
    QFETCH(bool, throughSeam);
    QTemporaryDir directory;
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (throughSeam) {
        setSpaceLeftForTesting(4096);
    } else {
        fileSystem = std::make_unique<SmallFileSystem>(directory.path());
        if (!fileSystem->mounted())
            QSKIP("no tmpfs can be mounted here (not root); the rows through the seam stand in for it");
    }
    auto liftSeam = qScopeGuard([] { setSpaceLeftForTesting(-1); });
    EditorState state;
    state.startUp(directory.path());
    buildLargeMenu(state.tree());
    writeBytes(state.menuFile(), oldMenu);
    writeBytes(asmFileName(state.menuFile()), oldAsm);
    const QStringList before = snapshotOf(state);

    const Outcome outcome = exportIt ? exportAsm(state) : saveMenuFile(state);

    const QString target = exportIt ? asmFileName(state.menuFile()) : state.menuFile();
    QCOMPARE(outcome.message(), u"Die Datei „"_qs + target
                                    + u"“ kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr."_qs);
    QCOMPARE(readBytes(state.menuFile()), oldMenu);
    QCOMPARE(readBytes(asmFileName(state.menuFile())), oldAsm);
    QCOMPARE(filesIn(directory.path()), QStringList({u"Menü.asm"_qs, u"Menü.txt"_qs}));
    QCOMPARE(snapshotOf(state), before);
}

void TestFileFaults::failedWriteStepKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("exportIt");
    QTest::addColumn<WriteStep>("step");
    const std::pair<const char *, WriteStep> steps[] = {{"write", WriteStep::Write},
                                                        {"sync", WriteStep::Sync},
                                                        {"close", WriteStep::Close},
                                                        {"rename", WriteStep::Rename},
                                                        {"folder sync", WriteStep::FolderSync}};
    for (const bool exportIt : {false, true}) {
        for (const auto &[name, step] : steps)
            QTest::addRow("%s, %s", exportIt ? "export" : "save", name) << exportIt << step;
    }
}

// A file system that reports an I/O error at any step of replacing a file (network and FUSE
// file systems report some only at the sync or the close): "speichern" and "export" fail with
// the file's name, both files stay byte for byte, the editor still stamps the menu file it
// loaded, and once the file system works again the same command writes the file.
void TestFileFaults::failedWriteStepKeepsTheOldFile()
{
    QFETCH(bool, exportIt);
    QFETCH(WriteStep, step);
    QTemporaryDir directory;
    EditorState state;
    state.startUp(directory.path());
    writeBytes(state.menuFile(), oldMenu);
    writeBytes(asmFileName(state.menuFile()), oldAsm);
    QVERIFY(loadMenuFile(state));
    const FileStamp loaded = *state.menuFileSeen();
    state.tree().clear();
    buildLargeMenu(state.tree());
    const QStringList before = snapshotOf(state);

    failWriteStepForTesting(step, QFileDevice::WriteError);
    auto liftSeam = qScopeGuard([step] { failWriteStepForTesting(step, QFileDevice::NoError); });
    const Outcome outcome = exportIt ? exportAsm(state) : saveMenuFile(state);

    const QString target = exportIt ? asmFileName(state.menuFile()) : state.menuFile();
    QVERIFY2(outcome.message().startsWith(u"Die Datei „"_qs + target + u"“ kann nicht geschrieben werden: "_qs),
             qPrintable(outcome.message()));
    QCOMPARE(readBytes(state.menuFile()), oldMenu);
    QCOMPARE(readBytes(asmFileName(state.menuFile())), oldAsm);
    QCOMPARE(filesIn(directory.path()), QStringList({u"Menü.asm"_qs, u"Menü.txt"_qs}));
    QCOMPARE(snapshotOf(state), before);
    QVERIFY(state.menuFileSeen()->holdsTheSameAs(loaded));
    QCOMPARE(state.menuFileSeen()->identity, loaded.identity);

    liftSeam.dismiss();
    failWriteStepForTesting(step, QFileDevice::NoError);
    QVERIFY(exportIt ? exportAsm(state) : saveMenuFile(state));
    QVERIFY(readBytes(target) != (exportIt ? oldAsm : oldMenu));
    QCOMPARE(filesIn(directory.path()), QStringList({u"Menü.asm"_qs, u"Menü.txt"_qs}));
}

void TestFileFaults::failedSyncKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QString>("cause");
    for (const QString &operation : {u"save"_qs, u"export"_qs, u"menu2asm"_qs, u"recover"_qs}) {
        QTest::addRow("%s, I/O error", qPrintable(operation))
            << operation << QByteArray("EIO") << u"Der Datenträger hat das Schreiben mit einem Fehler abgebrochen."_qs;
        QTest::addRow("%s, full disk", qPrintable(operation))
            << operation << QByteArray("ENOSPC") << u"Auf dem Datenträger ist kein Platz mehr."_qs;
    }
}

// The real programs, in whose processes every sync of a file fails: the file systems that
// report a failure only there get a refusal naming the file, and the old file stays.
void TestFileFaults::failedSyncKeepsTheOldFile()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, failure);
    QFETCH(QString, cause);
#ifndef SYNCFAILURE_PATH
    QSKIP("the failing sync is preloaded on Linux only");
#else
    QTemporaryDir directory;
    QTemporaryDir source;
    const QString target = directory.filePath(targetOf(operation));
    writeBytes(target, target.endsWith(u".asm") ? oldAsm : oldMenu);
    const QByteArray old = readBytes(target);

    qputenv("LD_PRELOAD", SYNCFAILURE_PATH);
    qputenv("SYNC_FAILURE", failure);
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    auto restore = qScopeGuard([&] {
        qunsetenv("LD_PRELOAD");
        qunsetenv("SYNC_FAILURE");
        qputenv("ASAN_OPTIONS", sanitizerOptions);
    });
    QString message;
    bool written = false;
    if (operation == u"save" || operation == u"export") {
        const HelperRun run = runHelper({}, QStringLiteral(FAULTHELPER_PATH), {operation, directory.path(), u"500"_qs});
        written = run.exitCode == 0;
        message = run.output;
    } else {
        const WriteRun run = runWrite(operation, directory.path(), source.path(), 500);
        written = run.written;
        message = run.message;
    }
    restore.dismiss();
    qunsetenv("LD_PRELOAD");
    qunsetenv("SYNC_FAILURE");
    qputenv("ASAN_OPTIONS", sanitizerOptions);

    QVERIFY2(!written, "the program reported a write whose sync failed as done");
    QCOMPARE(message,
             u"Die Datei „"_qs + QDir::toNativeSeparators(target) + u"“ kann nicht geschrieben werden: "_qs + cause);
    QCOMPARE(readBytes(target), old);
    QCOMPARE(filesIn(directory.path()), QStringList{QFileInfo(target).fileName()});
#endif
}

void TestFileFaults::nearlyFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("pagesShort");

    // A tmpfs gives room in pages of 4096 bytes: a page short of the new file's pages must be
    // refused, its pages exactly must do. One entry writes a line of the menu file or an
    // assembler file of a few hundred bytes, 150 entries some 4 KB to 6 KB, 600 entries four
    // to six pages.
    for (const QString &operation : {u"menu2asm"_qs, u"recover"_qs, u"save"_qs, u"export"_qs, u"recovery file"_qs}) {
        for (const int entries : {1, 150, 600}) {
            for (const int pagesShort : {1, 0}) {
                QTest::addRow("%s, %d entries, %s", qPrintable(operation), entries,
                              pagesShort > 0 ? "a page short" : "room enough")
                    << operation << entries << pagesShort;
            }
        }
    }
}

// A write that the disk takes only in part, also a small one written at once or the last
// piece of a large one, must not be reported as done: the new file goes, the old one stays.
void TestFileFaults::nearlyFullDiskKeepsTheOldFile()
{
    QFETCH(QString, operation);
    QFETCH(int, entries);
    QFETCH(int, pagesShort);
    QTemporaryDir reference;
    QTemporaryDir source;
    QVERIFY(runWrite(operation, reference.path(), source.path(), entries).written);
    const QByteArray expected = readBytes(reference.filePath(targetOf(operation, source.path())));
    constexpr qint64 page = 4096;
    const qint64 pages = (expected.size() + page - 1) / page;

    QTemporaryDir directory;
    SmallFileSystem fileSystem(directory.path());
    if (!fileSystem.mounted())
        QSKIP("no tmpfs can be mounted here (not root)");
    const QString target = directory.filePath(targetOf(operation, source.path()));
    const QString folder = QFileInfo(target).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const QByteArray old = target.endsWith(u".asm") ? oldAsm : oldMenu;
    writeBytes(target, old);
    leaveFree(directory.path(), (pages - pagesShort) * page);

    const WriteRun run = runWrite(operation, directory.path(), source.path(), entries);

    QStringList files{QFileInfo(target).fileName()};
    if (folder == QFileInfo(directory.path()).absoluteFilePath())
        files.prepend(u"Füllung"_qs);
    QCOMPARE(filesIn(folder), files);
    if (pagesShort == 0) {
        QCOMPARE(run.message, QString());
        QVERIFY(run.written);
        QCOMPARE(readBytes(target), expected);
        return;
    }
    QVERIFY2(!run.written, qPrintable(u"%1 bytes written"_qs.arg(QFileInfo(target).size())));
    QCOMPARE(run.message, u"Die Datei „"_qs + target
                              + u"“ kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr."_qs);
    QCOMPARE(readBytes(target), old);
}

void TestFileFaults::streamOutputIsWrittenInto_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("output");

    for (const QString &operation : {u"menu2asm"_qs, u"recover"_qs, u"save"_qs, u"export"_qs}) {
        QTest::addRow("%s into a FIFO", qPrintable(operation)) << operation << u"fifo"_qs;
        QTest::addRow("%s into a device made here", qPrintable(operation)) << operation << u"device"_qs;
        QTest::addRow("%s into /dev/null through a link", qPrintable(operation)) << operation << u"/dev/null"_qs;
    }
}

// An output that is no file, such as /dev/null or a FIFO, is written into as the shell's
// redirection does; put in its place by a new file, it would be gone.
void TestFileFaults::streamOutputIsWrittenInto()
{
    QFETCH(QString, operation);
    QFETCH(QString, output);
#ifndef Q_OS_UNIX
    QSKIP("devices and FIFOs of this kind exist on Unix only");
#else
    constexpr int entries = 40;
    QTemporaryDir reference;
    QTemporaryDir source;
    QVERIFY(runWrite(operation, reference.path(), source.path(), entries).written);
    const QByteArray expected = readBytes(reference.filePath(targetOf(operation)));

    QTemporaryDir directory;
    const QString target = directory.filePath(targetOf(operation));
    const QByteArray targetName = QFile::encodeName(target);
    const QString secondName = source.filePath(u"fifo"_qs);
    struct stat before = {};
    if (output == u"fifo") {
        QCOMPARE(::mkfifo(targetName.constData(), 0644), 0);
        QVERIFY(::link(targetName.constData(), QFile::encodeName(secondName).constData()) == 0);
    } else if (output == u"device") {
        if (!isRoot())
            QSKIP("only root may make a device node");
        QCOMPARE(::mknod(targetName.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        const int probe = ::open(targetName.constData(), O_WRONLY);
        if (probe < 0)
            QSKIP("devices cannot be opened on this file system (nodev)");
        ::close(probe);
    } else {
        QVERIFY(QFile::link(output, target));
    }
    QCOMPARE(::stat(targetName.constData(), &before), 0);
    // Had the output been replaced as root, /dev/null would be a file for every other program.
    auto restoreNull = qScopeGuard([] {
        struct stat null = {};
        if (::stat("/dev/null", &null) == 0 && !S_ISCHR(null.st_mode) && isRoot()) {
            ::unlink("/dev/null");
            ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3));
            ::chmod("/dev/null", 0666);
        }
    });

    // A FIFO blocks its writer until someone reads; the reader runs beside the write.
    QByteArray read;
    std::thread reader;
    if (output == u"fifo") {
        reader = std::thread([&] {
            QFile fifo(target);
            if (fifo.open(QIODevice::ReadOnly))
                read = fifo.readAll();
        });
    }
    const WriteRun run = runWrite(operation, directory.path(), source.path(), entries);
    if (reader.joinable()) {
        // A reader still waiting for a writer, when the FIFO was replaced, is let go through a
        // second name of it.
        const int writer = ::open(QFile::encodeName(secondName).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        reader.join();
    }

    QCOMPARE(run.message, QString());
    QVERIFY(run.written);
    struct stat after = {};
    QCOMPARE(::stat(targetName.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(!S_ISREG(after.st_mode));
    if (output == u"fifo")
        QCOMPARE(read, expected);
    QCOMPARE(filesIn(directory.path()), QStringList{targetOf(operation)});
#endif
}

void TestFileFaults::replacedFileKeepsModeAndOwner_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("asUser");

    for (const QString &operation : {u"save"_qs, u"export"_qs}) {
        QTest::addRow("%s, read-only file, as root", qPrintable(operation)) << operation << 0444 << false;
        QTest::addRow("%s, set-user-ID, as root", qPrintable(operation)) << operation << 04750 << false;
        QTest::addRow("%s, set-user-ID, as its owner", qPrintable(operation)) << operation << 04755 << true;
        QTest::addRow("%s, set-group-ID, as its owner", qPrintable(operation)) << operation << 02750 << true;
        QTest::addRow("%s, sticky, as its owner", qPrintable(operation)) << operation << 01600 << true;
        QTest::addRow("%s, private, as its owner", qPrintable(operation)) << operation << 0600 << true;
    }
}

// The new file takes the old one's place with all that the old one had: its permissions and,
// as root, also its owner and group, where a new file would be root's.
void TestFileFaults::replacedFileKeepsModeAndOwner()
{
    QFETCH(QString, operation);
    QFETCH(int, fileMode);
    QFETCH(bool, asUser);
#ifndef Q_OS_UNIX
    QSKIP("owners and modes of this kind exist on Unix only");
#else
    QStringList prefix;
    if (asUser) {
        const std::optional<QStringList> unprivileged = unprivilegedPrefix();
        if (!unprivileged)
            QSKIP("running as root, and neither setpriv nor runuser is here to drop the rights");
        prefix = *unprivileged;
    } else if (!isRoot()) {
        QSKIP("only root replaces a file that is not his or that he may not write");
    }
    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), permissionsOf(0755)));
    const QString helper = base.filePath(u"faulthelper"_qs);
    QVERIFY(QFile::copy(QStringLiteral(FAULTHELPER_PATH), helper));
    const QString directory = base.filePath(u"ordner"_qs);
    QVERIFY(QDir().mkdir(directory));
    QVERIFY(QFile::setPermissions(directory, permissionsOf(0777)));
    const QString target = directory + u'/' + (operation == u"save" ? u"Menü.txt"_qs : u"Menü.asm"_qs);
    const QByteArray targetName = QFile::encodeName(target);
    writeBytes(target, operation == u"save" ? oldMenu : oldAsm);
    // Root gives the file to another user, the owner of the test's user rows.
    const uid_t owner = isRoot() ? 65534 : ::geteuid();
    const gid_t group = isRoot() ? 65534 : ::getegid();
    QCOMPARE(::chown(targetName.constData(), owner, group), 0);
    QCOMPARE(::chmod(targetName.constData(), mode_t(fileMode)), 0);

    const HelperRun run = runHelper(prefix, helper, {operation, directory, u"40"_qs});

    QCOMPARE(run.output, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(readBytes(target) != (operation == u"save" ? oldMenu : oldAsm));
    struct stat after = {};
    QCOMPARE(::stat(targetName.constData(), &after), 0);
    QCOMPARE(QString::number(after.st_mode & 07777, 8), QString::number(fileMode, 8));
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
#endif
}

void TestFileFaults::readOnlyFileSystemIsNamed()
{
    QTemporaryDir directory;
    SmallFileSystem fileSystem(directory.path());
    if (!fileSystem.mounted())
        QSKIP("no tmpfs can be mounted here, so there is no read-only file system to write to");
    EditorState state;
    state.startUp(directory.path());
    writeBytes(state.menuFile(), oldMenu);
    QVERIFY(fileSystem.remountReadOnly());

    const Outcome outcome = saveMenuFile(state);

    QCOMPARE(outcome.message(), u"Die Datei „"_qs + state.menuFile()
                                    + u"“ kann nicht geschrieben werden: Das Dateisystem ist schreibgeschützt."_qs);
    QCOMPARE(readBytes(state.menuFile()), oldMenu);
}

void TestFileFaults::unprivilegedUser_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // The folder is the unprivileged user's to read but not to write.
    const QString menu = u"Menü.txt"_qs;
    const QString asmFile = u"Menü.asm"_qs;
    QTest::newRow("save writes a writable file in place")
        << 40 << u"save"_qs << menu << 0666 << false << 0 << QString();
    QTest::newRow("export writes a writable file in place")
        << 40 << u"export"_qs << asmFile << 0666 << false << 0 << QString();
    QTest::newRow("save refused for a read-only file")
        << 40 << u"save"_qs << menu << 0644 << false << 1
        << u"kann nicht geschrieben werden: Die Datei ist schreibgeschützt, oder das Recht, sie zu schreiben, fehlt."_qs;
    QTest::newRow("save refused without a file")
        << 40 << u"save"_qs << QString() << 0 << false << 1
        << u"kann nicht geschrieben werden: Das Recht, im Ordner „%DIR%“ zu schreiben, fehlt."_qs;
    QTest::newRow("export refused without a file")
        << 40 << u"export"_qs << QString() << 0 << false << 1
        << u"kann nicht geschrieben werden: Das Recht, im Ordner „%DIR%“ zu schreiben, fehlt."_qs;
    QTest::newRow("load refused for an unreadable file")
        << 40 << u"load"_qs << menu << 0600 << false << 1
        << u"kann nicht gelesen werden: Das Recht, die Datei zu lesen, fehlt."_qs;
    QTest::newRow("save in place refused for an entry, file kept whole")
        << 100000 << u"save-unstorable"_qs << menu << 0666 << false << 1
        << u"Die Funktion enthält das Zeichen „☺“ (U+263A), das es in Windows-1252 nicht gibt."_qs;
    QTest::newRow("save in place on a full disk")
        << 4000 << u"save"_qs << menu << 0666 << true << 1
        << u"kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr. Die Datei wurde an ihrem Platz "
           u"überschrieben, weil der Ordner schreibgeschützt ist, und ist jetzt unvollständig."_qs;
    // A few pages, which a buffered write took whole and wrote only when the file was closed.
    QTest::newRow("save in place on a nearly full disk, a small file")
        << 400 << u"save"_qs << menu << 0666 << true << 1
        << u"kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr. Die Datei wurde an ihrem Platz "
           u"überschrieben, weil der Ordner schreibgeschützt ist, und ist jetzt unvollständig."_qs;
}

void TestFileFaults::unprivilegedUser()
{
    QFETCH(int, entries);
    QFETCH(QString, mode);
    QFETCH(QString, file);
    QFETCH(int, fileMode);
    QFETCH(bool, fullDisk);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
#ifndef Q_OS_UNIX
    QSKIP("file permissions of this kind exist on Unix only");
#endif
    const std::optional<QStringList> prefix = unprivilegedPrefix();
    if (!prefix)
        QSKIP("running as root, and neither setpriv nor runuser is here to drop the rights");

    // Everything the unprivileged user needs lies below a folder that he may enter.
    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), permissionsOf(0755)));
    const QString helper = base.filePath(u"faulthelper"_qs);
    QVERIFY(QFile::copy(QStringLiteral(FAULTHELPER_PATH), helper));
    const QString directory = base.filePath(u"ordner"_qs);
    QVERIFY(QDir().mkdir(directory));
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (fullDisk) {
        fileSystem = std::make_unique<SmallFileSystem>(directory);
        if (!fileSystem->mounted())
            QSKIP("no tmpfs can be mounted here");
    }
    // A refused entry comes last in a file of several megabytes.
    const QString nodes = QString::number(entries);
    QTemporaryDir reference;
    QCOMPARE(runHelper({}, helper, {mode == u"export" ? mode : u"save"_qs, reference.path(), nodes}).exitCode, 0);

    const QString path = directory + u'/' + file;
    const QByteArray old = file.endsWith(u".asm") ? oldAsm : oldMenu;
    if (!file.isEmpty()) {
        writeBytes(path, old);
        QVERIFY(QFile::setPermissions(path, permissionsOf(fileMode)));
    }
    // The disk is full but for the old file's page.
    if (fullDisk)
        leaveFree(directory, 0);
    QVERIFY(QFile::setPermissions(directory, permissionsOf(0755)));
    auto restore = qScopeGuard([&] { QFile::setPermissions(directory, permissionsOf(0777)); });

    const HelperRun run = runHelper(*prefix, helper, {mode, directory, nodes});

    QVERIFY2(run.exitCode != 3, "the tree changed although the operation was refused");
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(run.output, QString());
        QCOMPARE(readBytes(path), readBytes(reference.filePath(file)));
    } else {
        QVERIFY2(run.output.endsWith(QString(message).replace(u"%DIR%"_qs, directory)), qPrintable(run.output));
        if (!file.isEmpty() && !fullDisk)
            QCOMPARE(readBytes(path), old);
    }
    QStringList files = file.isEmpty() ? QStringList() : QStringList{file};
    if (fullDisk)
        files.prepend(u"Füllung"_qs);
    QCOMPARE(filesIn(directory), files);
}

void TestFileFaults::allocationFailureIsARefusal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<bool>("refused");

    // Entries of 3,000,000 characters each: every text fits the limit, all of them together do not.
    // The export builds its tables as bytes, one a character, so it needs three of them.
    QTest::newRow("load") << u"load"_qs << QStringList{u"1"_qs} << false << true;
    // The menu file is written block by block as it is encoded, so it needs no room for all
    // of it; written in place, where the folder may not be written, it is encoded whole first.
    QTest::newRow("save") << u"save"_qs << QStringList{u"3"_qs, u"3000000"_qs} << false << false;
    QTest::newRow("save in place") << u"save"_qs << QStringList{u"3"_qs, u"3000000"_qs} << true << true;
    QTest::newRow("export") << u"export"_qs << QStringList{u"3"_qs, u"3000000"_qs} << false << true;
    // 5,000,000 typed characters: storing them takes a tag of 10 MB, in the history's first step.
    QTest::newRow("save through the history")
        << u"history-save"_qs << QStringList{u"3"_qs, u"5000000"_qs} << false << true;
    QTest::newRow("export through the history")
        << u"history-export"_qs << QStringList{u"3"_qs, u"5000000"_qs} << false << true;
}

// The address sanitizer can fail every allocation above a size, as a full memory would; the
// operation must then refuse, leaving the tree and the file as they were, instead of ending
// the process.
void TestFileFaults::allocationFailureIsARefusal()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, sizes);
    QFETCH(bool, inPlace);
    QFETCH(bool, refused);
    if (!Sanitizers::address)
        QSKIP("only the sanitizer build can make allocations fail");
    // In place: as in unprivilegedUser, a folder that the user running the helper may read
    // but not write (whether he owns it or not), with a file in it that he may write.
    QTemporaryDir base;
    QVERIFY(QFile::setPermissions(base.path(), permissionsOf(0755)));
    const QString directory = base.filePath(u"ordner"_qs);
    QVERIFY(QDir().mkdir(directory));
    const QString menuFile = directory + u"/Menü.txt"_qs;
    QString helperPath = QStringLiteral(FAULTHELPER_PATH);
    QStringList prefix;
    if (inPlace) {
#ifndef Q_OS_UNIX
        QSKIP("file permissions of this kind exist on Unix only");
#endif
        const std::optional<QStringList> unprivileged = unprivilegedPrefix();
        if (!unprivileged)
            QSKIP("running as root, and neither setpriv nor runuser is here to drop the rights");
        prefix = *unprivileged;
        helperPath = base.filePath(u"faulthelper"_qs);
        QVERIFY(QFile::copy(QStringLiteral(FAULTHELPER_PATH), helperPath));
        writeBytes(menuFile, oldMenu);
        QVERIFY(QFile::setPermissions(menuFile, permissionsOf(0666)));
        QVERIFY(QFile::setPermissions(directory, permissionsOf(0555)));
    } else {
        QVERIFY(QFile::setPermissions(directory, permissionsOf(0777)));
    }
    auto restore = qScopeGuard([&] { QFile::setPermissions(directory, permissionsOf(0777)); });
    if (mode == u"load") {
        QFile file(menuFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(40 * 1024 * 1024));
    }
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ASAN_OPTIONS"_qs, u"max_allocation_size_mb=8:allocator_may_return_null=1:detect_leaks=0"_qs);
    helper.setProcessEnvironment(environment);
    QStringList command = prefix + QStringList{helperPath, mode, directory} + sizes;
    helper.start(command.takeFirst(), command);
    QVERIFY(helper.waitForFinished(60000));

    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QVERIFY2(helper.exitCode() != 3, "the tree changed although the operation was refused");
    const QString output = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
    if (!refused) {
        QCOMPARE(output, QString());
        QCOMPARE(helper.exitCode(), 0);
        // Three lines "N-" + the text + "|" + the function text, if any, + CR LF.
        QCOMPARE(QFileInfo(menuFile).size(), 3 * (3000000 + 5) + 2 * 8);
        return;
    }
    QCOMPARE(helper.exitCode(), 1);
    QCOMPARE(output, u"Der Arbeitsspeicher reicht dafür nicht aus; nichts wurde geändert."_qs);
    if (inPlace)
        QCOMPARE(readBytes(menuFile), oldMenu);
}

void TestFileFaults::killedWhileWritingLeavesAWholeFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("menu file") << u"versions-menu"_qs << u"Menü.txt"_qs;
    QTest::newRow("assembler file") << u"versions-asm"_qs << u"Menü.asm"_qs;
}

// The writer replaces the file in turns by two versions of a large menu; killed at random
// moments, it must leave the old file or one of the versions, whole, and no temporary file
// but in the one instant that no atomic replacement can close.
void TestFileFaults::killedWhileWritingLeavesAWholeFile()
{
    QFETCH(QString, mode);
    QFETCH(QString, file);
    constexpr int kills = 20;
    const QString nodes = u"100000"_qs;
    const QString helper = QStringLiteral(FAULTHELPER_PATH);
    const QByteArray old = file.endsWith(u".asm") ? oldAsm : oldMenu;

    QTemporaryDir reference;
    QCOMPARE(runHelper({}, helper, {mode, reference.path(), nodes}).exitCode, 0);
    const QByteArray versions[] = {readBytes(reference.filePath(u"0"_qs)), readBytes(reference.filePath(u"1"_qs))};

    QMap<QString, int> found;
    for (int kill = 0; kill < kills; ++kill) {
        QTemporaryDir directory;
        const QString path = directory.filePath(file);
        writeBytes(path, old);
        QProcess writer;
        writer.start(helper, {u"rewrite"_qs, reference.path(), path});
        QVERIFY(writer.waitForReadyRead(60000));
        QTest::qSleep(int(QRandomGenerator::global()->bounded(80)));
        writer.kill();
        QVERIFY(writer.waitForFinished(30000));

        const QByteArray left = readBytes(path);
        const QString which = left == old           ? u"old"_qs
                              : left == versions[0] ? u"first version"_qs
                              : left == versions[1] ? u"second version"_qs
                                                    : QString();
        QVERIFY2(!which.isEmpty(), qPrintable(u"torn file of %1 bytes"_qs.arg(left.size())));
        ++found[which];

        // The one name an atomic replacement leaves: killed between linking the finished new
        // file under a temporary name and putting it in place of the old one, the new file
        // stands whole under that name, beside the previous version; killed after the two
        // names were exchanged and before the old file went, the previous version stands
        // whole under it, beside the new one.
        QStringList others = filesIn(directory.path());
        others.removeOne(file);
        QVERIFY2(others.size() <= 1, qPrintable(others.join(u", ")));
        if (!others.isEmpty()) {
            const QByteArray linked = readBytes(directory.filePath(others.first()));
            QVERIFY2(others.first().startsWith(file + u'.')
                         && (linked == versions[0] || linked == versions[1] || linked == old) && linked != left,
                     qPrintable(u"%1 of %2 bytes left beside the file"_qs.arg(others.first()).arg(linked.size())));
            ++found[u"killed between link and rename"_qs];
        }
    }
    qInfo() << "after" << kills << "kills:" << found;
}

QTEST_GUILESS_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
