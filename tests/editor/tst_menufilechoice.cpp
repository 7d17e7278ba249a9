#include "capturingmainwindow.h"
#include "menucommands.h"
#include "menufilechoice.h"
#include "testfiles.h"
#include "toolrun.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using TestFiles::readBytes;

namespace {

// A folder this process may not write into: without root its permissions say so; root
// writes anywhere its permissions allow, so there it is a read-only file system mounted over
// the folder, where one can be mounted.
class ReadOnlyFolder
{
public:
    // Root is asked about first because permission bits do not bind it: clearing the write bit
    // would leave the folder writable. Either way can fail, so a caller must ask readOnly() before
    // it relies on the folder.
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0) {
            // Without a mount program && skips the run. The mounted tmpfs covers what the folder
            // held, so the folder looks empty until it is unmounted.
            m_mounted = !QStandardPaths::findExecutable(u"mount"_qs).isEmpty()
                        && runQuietly(u"mount"_qs,
                                      {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=64k,ro"_qs, u"tmpfs"_qs, path});
            m_readOnly = m_mounted;
            return;
        }
#endif
        // The owner may still list the folder and enter it but create nothing in it. A failed call
        // returns false, which readOnly() then reports.
        m_readOnly = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Undoes what the constructor did, so that the scratch folder around this one can be deleted.
    // The object must therefore go before the Places that owns the folder.
    ~ReadOnlyFolder()
    {
        // A mounted folder has m_readOnly set too, so the mount is asked about first; its
        // permissions were never touched.
        if (m_mounted)
            runQuietly(u"umount"_qs, {m_path});
        else if (m_readOnly)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A copy would undo the mount or the permissions a second time, and too early for the object
    // still in use.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False where neither way worked; a test that needs the closed folder has to skip then.
    bool readOnly() const
    {
        return m_readOnly;
    }

private:
    QString m_path;
    bool m_mounted = false;
    bool m_readOnly = false;
};

// A scratch folder with the program's folder, the user's data folder (not there yet) and a
// few places a user might name: a project folder with a menu file "gerät.txt", and a
// folder whose "Menü.txt" is itself a folder.
class Places
{
public:
    // mkpath creates missing parents as well, so ordner/Menü.txt makes two folders. The data
    // folder is not made here, and chooseMenuFile() checks that choosing a file leaves it absent.
    Places()
    {
        QDir root(m_root.path());
        root.mkpath(u"programm"_qs);
        root.mkpath(u"projekt"_qs);
        root.mkpath(u"ordner/Menü.txt"_qs);
        // theWindowWorksOnTheChosenFile() expects these same bytes after a save, so loading and
        // saving must give them back unchanged.
        TestFiles::writeBytes(path(u"projekt/gerät.txt"_qs), "1-Start|\r\n");
    }

    // cleanPath drops "." and a trailing separator, so path(".") is the plain scratch folder and
    // can be compared as text.
    QString path(const QString &relative) const { return QDir::cleanPath(m_root.filePath(relative)); }
    QString native(const QString &relative) const { return QDir::toNativeSeparators(path(relative)); }
    QString programDirectory() const { return path(u"programm"_qs); }
    // Matches the XDG_DATA_HOME that commandLine() sets to daten: the started program names
    // daten/menueditor in its help.
    QString dataDirectory() const { return path(u"daten/menueditor"_qs); }

private:
    // Deletes the folder on disk together with the Places object, so a path taken from it is of no
    // use afterwards.
    QTemporaryDir m_root;
};

// What the editor is started with: a path given, or none, with the program's folder
// writable or not.
enum class Start { Argument, Writable, ReadOnly };

struct StartRun
{
    QString menuFile;
    Outcome outcome = Outcome::success();
};

} // namespace

// Makes Start known to the meta-type system that the test tables go through. The macro has to
// stand at global scope, so the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Start)

class TestMenuFileChoice : public QObject
{
    Q_OBJECT

private slots:
    void parseArguments_data();
    void parseArguments();
    void chooseMenuFile_data();
    void chooseMenuFile();
    void relativePathsAreTheWorkingFolders();
    void aSystemInstallNeverKeepsTheMenuFileBesideItself_data();
    void aSystemInstallNeverKeepsTheMenuFileBesideItself();
    void theWindowWorksOnTheChosenFile_data();
    void theWindowWorksOnTheChosenFile();
    void commandLine_data();
    void commandLine();
    void theWindowHasTheProgramsIcon();
};

void TestMenuFileChoice::parseArguments_data()
{
    using Request = EditorArguments::Request;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("path"); // null: no path
    QTest::addColumn<QString>("problem");

    QTest::newRow("nothing") << QStringList() << Request::Edit << QString() << QString();
    QTest::newRow("a file") << QStringList{u"gerät.txt"_qs} << Request::Edit << u"gerät.txt"_qs << QString();
    // The argument is there although it has no letters, so the expected path is empty but not null
    // and the parsed optional must hold a value.
    QTest::newRow("an empty name") << QStringList{QString()} << Request::Edit << u""_qs << QString();
    QTest::newRow("a file named -") << QStringList{u"-"_qs} << Request::Edit << u"-"_qs << QString();
    QTest::newRow("a file that looks like an option, after --")
        << QStringList{u"--"_qs, u"--help"_qs} << Request::Edit << u"--help"_qs << QString();
    QTest::newRow("--help") << QStringList{u"--help"_qs} << Request::Help << QString() << QString();
    QTest::newRow("-h") << QStringList{u"-h"_qs} << Request::Help << QString() << QString();
    QTest::newRow("--version") << QStringList{u"--version"_qs} << Request::Version << QString() << QString();
    QTest::newRow("-v") << QStringList{u"-v"_qs} << Request::Version << QString() << QString();
    // Asking for help outranks the wrong usage beside it: offscreen and a are two names, which
    // alone would be refused.
    QTest::newRow("help beside an unknown option and two files")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"a"_qs, u"--help"_qs} << Request::Help << QString()
        << QString();
    QTest::newRow("an unknown option") << QStringList{u"--hilfe"_qs} << Request::WrongUsage << QString()
                                       << u"Unbekannte Option „--hilfe“."_qs;
    QTest::newRow("two files") << QStringList{u"a.txt"_qs, u"b.txt"_qs} << Request::WrongUsage << QString()
                               << u"Nur eine Menüdatei oder ein Ordner ist möglich, nicht 2."_qs;
    // The -- itself is not counted, and names on both sides of it add up: a.txt and b.txt make 2.
    QTest::newRow("two files around --") << QStringList{u"a.txt"_qs, u"--"_qs, u"b.txt"_qs} << Request::WrongUsage
                                         << QString() << u"Nur eine Menüdatei oder ein Ordner ist möglich, nicht 2."_qs;
}

void TestMenuFileChoice::parseArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(EditorArguments::Request, request);
    QFETCH(QString, path);
    QFETCH(QString, problem);

    const EditorArguments parsed = parseEditorArguments(arguments);

    QCOMPARE(parsed.request, request);
    // isNull() and not isEmpty(): for the empty name isNull() is false, so a value is demanded.
    QCOMPARE(parsed.path.has_value(), !path.isNull());
    if (parsed.path)
        QCOMPARE(*parsed.path, path);
    QCOMPARE(parsed.problem, problem);
}

// A null expected file sends a row into the failure branch of the test, where the message is
// compared; a row that should succeed must therefore name its file.
void TestMenuFileChoice::chooseMenuFile_data()
{
    QTest::addColumn<QString>("path");     // null: none given
    QTest::addColumn<QString>("expected"); // relative to the scratch folder
    QTest::addColumn<QString>("message");  // %1 stands for the scratch folder

    QTest::newRow("a menu file") << u"projekt/gerät.txt"_qs << u"projekt/gerät.txt"_qs << QString();
    QTest::newRow("a menu file not saved yet") << u"projekt/neu.txt"_qs << u"projekt/neu.txt"_qs << QString();
    QTest::newRow("a folder") << u"projekt"_qs << u"projekt/Menü.txt"_qs << QString();
    QTest::newRow("a folder, with a separator") << u"projekt/"_qs << u"projekt/Menü.txt"_qs << QString();
    QTest::newRow("a folder named in a roundabout way")
        << u"ordner/../projekt/."_qs << u"projekt/Menü.txt"_qs << QString();
    QTest::newRow("a folder whose Menü.txt is a folder")
        << u"ordner"_qs << QString() << u"„%1/ordner/Menü.txt“ ist ein Ordner und kann keine Menüdatei sein."_qs;
    QTest::newRow("a file in a folder that is not there")
        << u"fehlt/gerät.txt"_qs << QString()
        << u"Die Menüdatei „%1/fehlt/gerät.txt“ kann es nicht geben: den Ordner „%1/fehlt“ gibt es nicht."_qs;
    // The trailing separator says that a folder is meant, so the message speaks of the folder
    // alone and not of a menu file in it.
    QTest::newRow("a folder that is not there")
        << u"fehlt/"_qs << QString() << u"Den Ordner „%1/fehlt“ gibt es nicht."_qs;
    QTest::newRow("an empty name") << u""_qs << QString() << u"Der Name der Menüdatei ist leer."_qs;
}

void TestMenuFileChoice::chooseMenuFile()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    Places places;
    // The empty name goes in as it is, since it would no longer be empty behind the scratch
    // folder. Other paths are joined by hand because places.path() would clean away what some rows
    // are about: "projekt/" would arrive as "projekt".
    const std::optional<QString> given = path.isEmpty() && !path.isNull() ? u""_qs : places.path(u"."_qs) + u'/' + path;

    QString menuFile;
    // The :: is needed because inside the class the plain name means the test slot, which takes no
    // arguments.
    const Outcome outcome = ::chooseMenuFile(given, places.programDirectory(), places.dataDirectory(), menuFile);

    if (expected.isNull()) {
        QVERIFY(!outcome);
        QCOMPARE(outcome.message(), message.replace(u"%1"_qs, places.native(u"."_qs)));
        QVERIFY(menuFile.isEmpty());
    } else {
        QVERIFY2(outcome, qPrintable(outcome.message()));
        QCOMPARE(menuFile, places.native(expected));
    }
    // Choosing only decides: whether it succeeds or fails for a given path, no data folder may
    // appear as a side effect.
    QVERIFY(!QFileInfo::exists(places.dataDirectory()));
}

void TestMenuFileChoice::relativePathsAreTheWorkingFolders()
{
    Places places;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(places.path(u"projekt"_qs)));
    QString file;
    QString folder;
    const Outcome fileChosen = ::chooseMenuFile(u"gerät.txt"_qs, places.programDirectory(), places.dataDirectory(),
                                                file);
    const Outcome folderChosen = ::chooseMenuFile(u"."_qs, places.programDirectory(), places.dataDirectory(), folder);
    // The working folder belongs to the whole process. It is set back before the outcomes are
    // checked, since a failing check returns at once and would leave later tests in a folder that
    // Places deletes.
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(fileChosen);
    QCOMPARE(file, places.native(u"projekt/gerät.txt"_qs));
    QVERIFY(folderChosen);
    QCOMPARE(folder, places.native(u"projekt/Menü.txt"_qs));
}

Q_DECLARE_METATYPE(ProgramInstall)

void TestMenuFileChoice::aSystemInstallNeverKeepsTheMenuFileBesideItself_data()
{
    QTest::addColumn<ProgramInstall>("install");
    QTest::addColumn<QString>("path");     // null: none given
    QTest::addColumn<QString>("expected"); // relative to the scratch folder

    QTest::newRow("a folder of its own, writable") << ProgramInstall::OwnFolder << QString() << u"programm/Menü.txt"_qs;
    QTest::newRow("a system prefix, writable (root in /usr/bin)")
        << ProgramInstall::SystemPrefix << QString() << u"daten/menueditor/Menü.txt"_qs;
    QTest::newRow("a system prefix, a file named")
        << ProgramInstall::SystemPrefix << u"projekt/gerät.txt"_qs << u"projekt/gerät.txt"_qs;
    QTest::newRow("a system prefix, its own folder named")
        << ProgramInstall::SystemPrefix << u"programm"_qs << u"programm/Menü.txt"_qs;
}

// Installed into a system prefix, the program's folder never holds the menu file unless the
// user names it, however writable it is; the help says where it is instead.
void TestMenuFileChoice::aSystemInstallNeverKeepsTheMenuFileBesideItself()
{
    QFETCH(ProgramInstall, install);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Places places;
    QVERIFY(QFileInfo(places.programDirectory()).isWritable());
    const std::optional<QString> given = path.isNull() ? std::nullopt : std::optional<QString>(places.path(path));

    QString menuFile;
    const Outcome outcome = ::chooseMenuFile(given, places.programDirectory(), places.dataDirectory(), menuFile,
                                             install);

    QVERIFY2(outcome, qPrintable(outcome.message()));
    QCOMPARE(menuFile, places.native(expected));
    QCOMPARE(QFileInfo(places.dataDirectory()).isDir(), expected.startsWith(u"daten/"_qs));
    const QString help = editorHelpText(places.dataDirectory(), install);
    QCOMPARE(help.contains(u"neben dem Programm"_qs), install == ProgramInstall::OwnFolder);
    QVERIFY2(help.contains(u"„Menü.txt“ in %1.\n"_qs.arg(places.native(u"daten/menueditor"_qs))), qPrintable(help));
}

void TestMenuFileChoice::theWindowWorksOnTheChosenFile_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("menuFile");
    QTest::addColumn<QString>("asmFile");
    QTest::addColumn<QString>("caption");

    QTest::newRow("a menu file named") << Start::Argument << u"projekt/gerät.txt"_qs << u"projekt/gerät.txt"_qs
                                       << u"projekt/gerät.asm"_qs << u"Menüeditor – gerät.txt"_qs;
    QTest::newRow("a folder named") << Start::Argument << u"projekt"_qs << u"projekt/Menü.txt"_qs
                                    << u"projekt/Menü.asm"_qs << u"Menüeditor – Menü.txt"_qs;
    QTest::newRow("nothing named, the program's folder writable")
        << Start::Writable << QString() << u"programm/Menü.txt"_qs << u"programm/Menü.asm"_qs
        << u"Menüeditor – Menü.txt"_qs;
    // With no write access beside the program the choice falls on the data folder, which is not
    // there yet and has to exist once the window has saved.
    QTest::newRow("nothing named, the program's folder read-only")
        << Start::ReadOnly << QString() << u"daten/menueditor/Menü.txt"_qs << u"daten/menueditor/Menü.asm"_qs
        << u"Menüeditor – Menü.txt"_qs;
}

// The window started on the chosen file saves and exports there, and its caption names it.
void TestMenuFileChoice::theWindowWorksOnTheChosenFile()
{
    QFETCH(Start, start);
    QFETCH(QString, argument);
    QFETCH(QString, menuFile);
    QFETCH(QString, asmFile);
    QFETCH(QString, caption);
    Places places;
    // Declared after places and so destroyed before it: the folder is writable again when the
    // scratch folder is deleted.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (start == Start::ReadOnly) {
        readOnly = std::make_unique<ReadOnlyFolder>(places.programDirectory());
        if (!readOnly->readOnly())
            QSKIP("no folder can be made read-only for this process here (root without mount)");
    }
    // A null argument must become nullopt, because places.path() would turn it into the scratch
    // folder and the choice between program and data folder would never be reached.
    const std::optional<QString> given = argument.isNull() ? std::nullopt
                                                           : std::optional<QString>(places.path(argument));
    QString chosen;
    QVERIFY(::chooseMenuFile(given, places.programDirectory(), places.dataDirectory(), chosen));

    CapturingMainWindow form(MenuFilePath{chosen});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowHandle()->title(), caption);
    QCOMPARE(form.state().menuFile(), places.native(menuFile));
    form.popupItem(MenuCommands::Save)->trigger();
    form.popupItem(MenuCommands::Export)->trigger();

    QCOMPARE(form.failures, QStringList());
    // One expectation fits all four rows: gerät.txt held these bytes before, and where Menü.txt
    // did not exist the menu saved is the one the editor starts with.
    QCOMPARE(readBytes(places.path(menuFile)), QByteArray("1-Start|\r\n"));
    QVERIFY(QFileInfo(places.path(asmFile)).size() > 0);
    // With the menu file elsewhere, neither it nor the export may land beside the program. The
    // writable row is left out because its two files belong there.
    if (start != Start::Writable)
        QCOMPARE(QDir(places.programDirectory()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestMenuFileChoice::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput"); // %1 stands for the data folder
    QTest::addColumn<QString>("standardError");  // %1 stands for the scratch folder

    QTest::newRow("--version without a display")
        << QStringList{u"--version"_qs} << false << 0 << u"Menüeditor " MENUEDITOR_VERSION "\n"_qs << QString();
    QTest::newRow("--help without a display")
        << QStringList{u"--help"_qs} << false << 0 << u"Aufruf: menueditor [DATEI|ORDNER]\n"_qs << QString();
    QTest::newRow("--help names the data folder")
        << QStringList{u"-h"_qs} << false << 0 << u"sonst „Menü.txt“ in %1.\n"_qs << QString();
    // Wrong usage ends with 2, a path that cannot be used with 1. Of the options given, only
    // --hilfe is complained of.
    QTest::newRow("an unknown option beside Qt's own")
        << QStringList{u"-platform"_qs, u"offscreen"_qs, u"--hilfe"_qs} << true << 2 << QString()
        << u"menueditor: Unbekannte Option „--hilfe“. Aufruf: menueditor [DATEI|ORDNER]\n"_qs;
    QTest::newRow("a folder whose Menü.txt is a folder")
        << QStringList{u"ordner"_qs} << true << 1 << QString()
        << u"menueditor: „%1/ordner/Menü.txt“ ist ein Ordner und kann keine Menüdatei sein.\n"_qs;
}

// The program itself: what it prints, and that it ends with a message instead of opening
// the window for a path it cannot work on.
void TestMenuFileChoice::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);
    Places places;
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QStandardPaths reads this variable on Linux, which keeps the program away from the tester's
    // own data and makes the folder named in the help predictable.
    environment.insert(u"XDG_DATA_HOME"_qs, places.path(u"daten"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, places.path(u"."_qs));
    // The rows without a display must not inherit one from the tester's session, or a program that
    // needs a screen for its help would pass too.
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"WAYLAND_DISPLAY"_qs);
    if (display)
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    else
        environment.remove(u"QT_QPA_PLATFORM"_qs);
    editor.setProcessEnvironment(environment);
    editor.setWorkingDirectory(places.path(u"."_qs));
    editor.start(QStringLiteral(MENUEDITOR_PATH), arguments);
    // A program that opened its window instead would not end by itself, so the wait is bounded and
    // running out of it fails the row.
    QVERIFY(editor.waitForFinished(30000));

    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(editor.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(editor.readAllStandardError());
    if (standardOutput.isEmpty())
        QCOMPARE(output, QString());
    else
        QVERIFY2(output.contains(standardOutput.replace(u"%1"_qs, places.native(u"daten/menueditor"_qs))),
                 qPrintable(output));
    // Warnings of Qt may come before the message, so only the end is compared; an empty
    // expectation leaves standard error unchecked.
    if (!standardError.isEmpty())
        QVERIFY2(error.endsWith(QString(standardError).replace(u"%1"_qs, places.native(u"."_qs))), qPrintable(error));
}

// The icon the desktop entry names, drawn for each size a desktop asks for.
void TestMenuFileChoice::theWindowHasTheProgramsIcon()
{
    QTemporaryDir directory;
    CapturingMainWindow form(directory.path());
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    // Together with the loop this pins the set: eight sizes, and each of the eight listed is among
    // them, so neither a missing nor an extra size passes.
    QCOMPARE(sizes.size(), 8);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // QIcon does not enlarge, so a pixmap of the full size asked for shows that the icon can
        // fill it.
        QCOMPARE(form.windowIcon().pixmap(QSize(size, size)).size(), QSize(size, size));
    }
}

QTEST_MAIN(TestMenuFileChoice)
#include "tst_menufilechoice.moc"
