#include "menufile.h"
#include "menutree.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using TestFiles::readBytes;
using TestFiles::writeBytes;

// The guard of "speichern" finds out whether the menu file is still what the editor last read
// or wrote. Changes from outside that set the file's size and time back to what they were
// (touch -r, cp -p, a copy renamed over it as rsync -t makes it) must not pass for the file
// the editor saw; a file that merely was touched, or rewritten with the same bytes, must;
// and a file that nothing touched is not even read.
class TestMenuFileGuard : public QObject
{
    Q_OBJECT

private slots:
    void outsideChangeIsFound_data();
    void outsideChangeIsFound();
};

namespace {

const QByteArray seenBytes = "1-Start|\r\n1.1-Info|ShowInfo\r\n2-Ende|Off\r\n";
// Of the same size, as an edit that changes a letter is.
const QByteArray otherBytes = "1-Start|\r\n1.1-Info|ShowInfX\r\n2-Ende|Off\r\n";

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

// The file system stamps changes with a clock of some milliseconds; a change within the same
// tick as the stamp would be one no stamp can tell apart. An outside change comes later, so
// the test waits, by watching a file of its own, until the clock has moved on.
void letTheFileClockMoveOn(const QString &folder, const QString &path)
{
    const qint64 stamped = fileIdentity(path)->changed;
    const QString probe = QDir(folder).filePath(QStringLiteral("probe"));
    while (true) {
        writeBytes(probe, "x");
        if (fileIdentity(probe)->changed > stamped)
            break;
    }
    QFile::remove(probe);
}

// Files opened in folder while it is watched.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder)
    {
#ifdef Q_OS_LINUX
        m_handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_handle < 0 || inotify_add_watch(m_handle, QFile::encodeName(folder).constData(), IN_OPEN) < 0)
            qFatal("cannot watch %s", qPrintable(folder));
#else
        Q_UNUSED(folder);
#endif
    }
    ~OpenWatch()
    {
#ifdef Q_OS_LINUX
        ::close(m_handle);
#endif
    }

    bool opened(const QString &name) const
    {
        bool found = false;
#ifdef Q_OS_LINUX
        alignas(inotify_event) char buffer[8192];
        qsizetype n = 0;
        while ((n = ::read(m_handle, buffer, sizeof buffer)) > 0) {
            for (qsizetype at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && QFile::decodeName(event->name) == name)
                    found = true;
                at += qsizetype(sizeof(inotify_event) + event->len);
            }
        }
#else
        Q_UNUSED(name);
#endif
        return found;
    }

private:
    int m_handle = -1;
};

} // namespace

void TestMenuFileGuard::outsideChangeIsFound_data()
{
    QTest::addColumn<bool>("saved");     // the editor last saved the file, else it loaded it
    QTest::addColumn<QString>("change"); // what happens to the file from outside then
    QTest::addColumn<bool>("unseen");    // the guard finds it is not what the editor saw
    QTest::addColumn<bool>("read");      // the guard reads the file to find it out

    for (const bool saved : {false, true}) {
        const char *origin = saved ? "speichern" : "laden";
        QTest::addRow("%s, untouched", origin) << saved << QStringLiteral("none") << false << false;
        QTest::addRow("%s, touched", origin) << saved << QStringLiteral("touch") << false << true;
        QTest::addRow("%s, same bytes written again", origin) << saved << QStringLiteral("rewrite") << false << true;
        QTest::addRow("%s, same bytes renamed over it", origin)
            << saved << QStringLiteral("rename same") << false << true;
        QTest::addRow("%s, same size, time set back", origin) << saved << QStringLiteral("touch -r") << true << true;
        QTest::addRow("%s, cp -p of another file", origin) << saved << QStringLiteral("cp -p") << true << true;
        QTest::addRow("%s, copy with its time renamed over it", origin)
            << saved << QStringLiteral("rename other") << true << true;
    }
}

void TestMenuFileGuard::outsideChangeIsFound()
{
    QFETCH(bool, saved);
    QFETCH(QString, change);
    QFETCH(bool, unseen);
    QFETCH(bool, read);
#ifndef Q_OS_LINUX
    QSKIP("the test watches the file with inotify and changes it with touch and cp");
#endif
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Menü.txt"));
    const QString copy = directory.filePath(QStringLiteral("Kopie"));
    writeBytes(path, seenBytes);
    FileStamp seen;
    MenuTree tree;
    QString lastKey;
    QVERIFY(readMenuFile(path, tree, lastKey, &seen));
    if (saved)
        QVERIFY(writeMenuFile(tree, path, seen));
    QCOMPARE(readBytes(path), seenBytes);
    letTheFileClockMoveOn(directory.path(), path);

    if (change == u"touch") {
        run(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2030-01-01"), path});
    } else if (change == u"rewrite") {
        writeBytes(path, seenBytes);
    } else if (change == u"touch -r") {
        writeBytes(copy, seenBytes);
        run(QStringLiteral("touch"), {QStringLiteral("-r"), path, copy});
        writeBytes(path, otherBytes);
        run(QStringLiteral("touch"), {QStringLiteral("-r"), copy, path});
        QFile::remove(copy);
    } else if (change == u"cp -p") {
        writeBytes(copy, otherBytes);
        run(QStringLiteral("touch"), {QStringLiteral("-r"), path, copy});
        run(QStringLiteral("cp"), {QStringLiteral("-p"), copy, path});
        QFile::remove(copy);
    } else if (change.startsWith(u"rename")) {
        writeBytes(copy, change == u"rename same" ? seenBytes : otherBytes);
        run(QStringLiteral("touch"), {QStringLiteral("-r"), path, copy});
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(copy, path));
    }
    if (change != u"none" && change != u"touch")
        QCOMPARE(readBytes(path).size(), seenBytes.size());

    const OpenWatch watch(directory.path());
    const std::optional<UnseenMenuFile> found = unseenMenuFile(path, seen);
    QCOMPARE(found.has_value(), unseen);
    QCOMPARE(watch.opened(QStringLiteral("Menü.txt")), read);
    if (found) {
        QVERIFY(found->seenBefore);
        QCOMPARE(found->entryCount, 3);
    }
}

QTEST_GUILESS_MAIN(TestMenuFileGuard)
#include "tst_menufileguard.moc"
