#include "heappeak.h"
#include "menutree.h"
#include "ownfile.h"
#include "plantedname.h"
#include "recoveryfile.h"
#include "recoveryslot.h"
#include "testfiles.h"
#include "treetext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

const QByteArray head("Menüeditor-Wiederherstellung 1\r\nMenüdatei: /x/Menü.txt\r\nLetzter Schlüssel: .1\r\n");

QByteArray repeated(const QByteArray &line, qsizetype totalBytes)
{
    QByteArray bytes;
    bytes.reserve(totalBytes + line.size());
    while (bytes.size() < totalBytes)
        bytes += line;
    return bytes;
}

// Node lines under one top-level node, each with a key of its own, up to totalBytes.
QByteArray nodeLines(qsizetype totalBytes, bool withEnd)
{
    QByteArray bytes = head + "0\t-\t.1\tS\t\r\n";
    qsizetype count = 1;
    while (bytes.size() < totalBytes) {
        ++count;
        bytes += "1\t-\t." + QByteArray::number(count) + "\t\t\r\n";
    }
    if (withEnd)
        bytes += "Ende: " + QByteArray::number(count) + "\r\n";
    return bytes;
}

// A chain of nodes up to totalBytes, each the child of the one before, with the shortest keys:
// a list of children for every node.
QByteArray chainLines(qsizetype totalBytes)
{
    QByteArray bytes = head;
    qsizetype count = 0;
    while (bytes.size() < totalBytes) {
        bytes += QByteArray::number(count) + "\t-\t." + QByteArray::number(count + 1) + "\t\t\r\n";
        ++count;
    }
    return bytes + "Ende: " + QByteArray::number(count) + "\r\n";
}

// Node lines under one top-level node, each with a text and a tag of one character.
QByteArray nodeLinesWithTexts(qsizetype totalBytes)
{
    QByteArray bytes = head + "0\t-\t.1\tS\t\r\n";
    qsizetype count = 1;
    while (bytes.size() < totalBytes) {
        ++count;
        bytes += "1\t+\t." + QByteArray::number(count) + "\tx\ty\r\n";
    }
    return bytes + "Ende: " + QByteArray::number(count) + "\r\n";
}

// Contents of a tree for the menu file.
QByteArray encodedFor(const QString &menuFile, const QStringList &lines)
{
    MenuTree tree;
    const QString lastKey = TreeText::build(tree, lines);
    return RecoveryFile::encode({tree, menuFile, lastKey, nullptr, {}});
}

// Makes the file look a day old, as the lock of an editor that has run that long does.
void age(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)
        || !file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}

// A process of this machine that has ended, whose id no running process has now.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    if (!process.waitForFinished())
        return -1;
    return process.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

class TestRecoveryFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readingTakesMemoryInProportion_data();
    void readingTakesMemoryInProportion();
    void onlyTheUsersOwnRegularFileIsTouched_data();
    void onlyTheUsersOwnRegularFileIsTouched();
    void theFolderIsTheUsersAlone();
    void aRecoveryFileOfAnotherMenuIsSetAside_data();
    void aRecoveryFileOfAnotherMenuIsSetAside();
    void eachEditorHoldsARecoveryFileOfItsOwn_data();
    void eachEditorHoldsARecoveryFileOfItsOwn();
    void aLockOfAnEditorThatEndedIsTaken();

private:
    QTemporaryDir m_dataHome;
};

void TestRecoveryFile::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    QCoreApplication::setApplicationName(QStringLiteral("menueditor"));
}

void TestRecoveryFile::readingTakesMemoryInProportion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    constexpr qsizetype size = 4 * 1024 * 1024;

    QTest::newRow("blank lines") << repeated("\n", size) << false;
    QTest::newRow("blank lines with CR LF") << repeated("\r\n", size) << false;
    QTest::newRow("blank lines after the head") << head + repeated("\r\n", size) << false;
    QTest::newRow("blank lines counted at the end")
        << head + repeated("\r\n", size) + "Ende: " + QByteArray::number(size / 2) + "\r\n"
        << false;
    QTest::newRow("tabs alone") << head + repeated("\t", size) + "\r\nEnde: 1\r\n" << false;
    QTest::newRow("one long text") << head + "0\t-\t.1\t" + repeated("x", size) + "\t\r\nEnde: 1\r\n" << true;
    QTest::newRow("nodes without an end") << nodeLines(size, false) << false;
    QTest::newRow("many minimal nodes") << nodeLines(size, true) << true;
    QTest::newRow("many minimal nodes, a quarter of the size") << nodeLines(size / 4, true) << true;
    QTest::newRow("nodes with a text and a tag") << nodeLinesWithTexts(size) << true;
    QTest::newRow("a deep chain") << chainLines(size) << true;
    QTest::newRow("a deep chain, a quarter of the size") << chainLines(size / 4) << true;
}

// A file of any content is refused or read at a cost below ten times its size: the nodes it
// holds, never a copy of each line.
void TestRecoveryFile::readingTakesMemoryInProportion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    if (!HeapPeak::available())
        QSKIP("the heap's peak is measured through the address sanitizer's hooks");

    MenuTree scratch;
    QString lastKey;
    QString menuFile;
    HeapPeak::reset();
    const Outcome outcome = RecoveryFile::decode(bytes, scratch, lastKey, menuFile);
    const qint64 peak = HeapPeak::bytes();

    QCOMPARE(outcome.ok(), read);
    qInfo("%lld bytes, %lld nodes read: a peak of %lld bytes on the heap (%.2f times the bytes)", qint64(bytes.size()),
          qint64(scratch.nodeCount()), peak, double(peak) / double(bytes.size()));
    // A node of the shortest line (some 15 bytes) costs what the tree keeps of it: its block with
    // its key, its key's place in the index, its place among its siblings, some 130 bytes; a
    // text is kept as UTF-16, twice its bytes, and read once.
    QVERIFY2(peak < 10 * bytes.size(),
             qPrintable(QStringLiteral("%1 nodes: %2 bytes").arg(scratch.nodeCount()).arg(peak)));
}

void TestRecoveryFile::onlyTheUsersOwnRegularFileIsTouched_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : PlantedName::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Under the recovery file's name something else lies: reading does not follow it or wait on
// it, writing does not go through it, removing does not delete it; each says what lies there.
void TestRecoveryFile::onlyTheUsersOwnRegularFileIsTouched()
{
    QFETCH(QString, kind);
    QTemporaryDir scratch;
    const QString menuFile = scratch.filePath(QStringLiteral("Menü.txt"));
    const QString path = RecoveryFile::pathFor(menuFile);
    QVERIFY(OwnFile::makePrivateFolder(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    if (!PlantedName::plant(kind, path, scratch.path()))
        QSKIP("this cannot be planted here (a device or another user's file needs root)");
    const auto removePlanted = qScopeGuard([&] {
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    });
    const QString before = PlantedName::state(path, scratch.path());

    QCOMPARE(OwnFile::look(path).kind, OwnFile::Found::Foreign);
    MenuTree tree;
    QString lastKey = QStringLiteral(".1");
    const RecoveryFile::Found found = RecoveryFile::restore(path, menuFile, tree, lastKey);
    QCOMPARE(found.kind, RecoveryFile::Found::Kept);
    QVERIFY2(found.message.contains(QDir::toNativeSeparators(path)), qPrintable(found.message));
    QCOMPARE(tree.nodeCount(), 0);
    QCOMPARE(PlantedName::state(path, scratch.path()), before);

    QByteArray bytes;
    const Outcome read = OwnFile::read(path, 1024, bytes);
    QVERIFY(!read);
    QVERIFY2(read.message().contains(QDir::toNativeSeparators(path)), qPrintable(read.message()));

    MenuTree work;
    TreeText::build(work, {QStringLiteral("Arbeit |")});
    const Outcome written = RecoveryFile::write({work, menuFile, QStringLiteral(".1"), nullptr, {}}, path);
    QVERIFY(!written);
    QVERIFY2(written.message().contains(QDir::toNativeSeparators(path)), qPrintable(written.message()));
    RecoveryFile::remove(path);
    QCOMPARE(PlantedName::state(path, scratch.path()), before);
}

void TestRecoveryFile::theFolderIsTheUsersAlone()
{
    const QString folder = RecoveryFile::folder();
    QDir(folder).removeRecursively();
    QTemporaryDir scratch;
    MenuTree tree;
    TreeText::build(tree, {QStringLiteral("Arbeit |")});
    const QString menuFile = scratch.filePath(QStringLiteral("Menü.txt"));
    QVERIFY(RecoveryFile::write({tree, menuFile, QStringLiteral(".1"), nullptr, {}}));

    const QFile::Permissions userAlone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                         | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFileInfo(folder).permissions(), userAlone);

    // One that others could enter, as an earlier start may have made it, is closed to them.
    QVERIFY(QFile::setPermissions(folder,
                                  userAlone | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const RecoverySlot slot(menuFile);
    QCOMPARE(QFileInfo(folder).permissions(), userAlone);
    RecoveryFile::remove(slot.path());
}

void TestRecoveryFile::aRecoveryFileOfAnotherMenuIsSetAside_data()
{
    QTest::addColumn<QString>("named"); // the menu file the recovery file names

    QTest::newRow("a menu file in another folder") << QStringLiteral("anderer/Menü.txt");
    QTest::newRow("another menu file in the same folder") << QStringLiteral("gerät.txt");
    QTest::newRow("a name that only differs in case") << QStringLiteral("menü.txt");
}

void TestRecoveryFile::aRecoveryFileOfAnotherMenuIsSetAside()
{
    QFETCH(QString, named);
    QTemporaryDir scratch;
    const QString menuFile = QDir::toNativeSeparators(scratch.filePath(QStringLiteral("Menü.txt")));
    const QString other = QDir::toNativeSeparators(scratch.filePath(named));
    const QString path = RecoveryFile::pathFor(menuFile);
    QVERIFY(OwnFile::makePrivateFolder(RecoveryFile::folder()));
    const QByteArray bytes = encodedFor(other, {QStringLiteral("Fremd |")});
    writeBytes(path, bytes);

    MenuTree tree;
    QString lastKey = QStringLiteral(".1");
    const RecoveryFile::Found found = RecoveryFile::restore(path, menuFile, tree, lastKey);

    QCOMPARE(found.kind, RecoveryFile::Found::SetAside);
    QCOMPARE(tree.nodeCount(), 0);
    QCOMPARE(lastKey, QStringLiteral(".1"));
    QVERIFY2(found.message.contains(QStringLiteral("„%1“").arg(other)), qPrintable(found.message));
    QVERIFY2(found.message.contains(QStringLiteral("„%1“").arg(menuFile)), qPrintable(found.message));
    QVERIFY(!QFileInfo::exists(path));
    const QStringList aside =
        QDir(RecoveryFile::folder()).entryList({QFileInfo(path).fileName() + QStringLiteral(".unlesbar-*")});
    QCOMPARE(aside.size(), 1);
    const QString asidePath = RecoveryFile::folder() + u'/' + aside.first();
    QVERIFY2(found.message.contains(QDir::toNativeSeparators(asidePath)), qPrintable(found.message));
    QCOMPARE(readBytes(asidePath), bytes);
    QVERIFY(QFile::remove(asidePath));
}

void TestRecoveryFile::eachEditorHoldsARecoveryFileOfItsOwn_data()
{
    QTest::addColumn<QList<int>>("held");     // the recovery files other editors hold now
    QTest::addColumn<QList<int>>("withWork"); // the recovery files there
    QTest::addColumn<int>("taken");
    QTest::addColumn<QList<int>>("leftBehind");

    using L = QList<int>;
    QTest::newRow("alone") << L{} << L{} << 1 << L{};
    QTest::newRow("alone, with work left") << L{} << L{1} << 1 << L{};
    QTest::newRow("beside a running editor") << L{1} << L{1} << 2 << L{};
    QTest::newRow("beside two running editors") << L{1, 2} << L{1, 2} << 3 << L{};
    QTest::newRow("after two editors ended") << L{} << L{1, 2} << 1 << L{2};
    QTest::newRow("after the second editor ended alone") << L{} << L{2} << 2 << L{};
    QTest::newRow("beside the first, work of the second left") << L{1} << L{1, 2} << 2 << L{};
    QTest::newRow("beside the first, work of others left") << L{1} << L{1, 3, 4} << 3 << L{4};
}

// A second editor on the same menu file never takes the recovery file of one that runs, and
// work left by an ended one is taken by the next editor that starts.
void TestRecoveryFile::eachEditorHoldsARecoveryFileOfItsOwn()
{
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, withWork);
    QFETCH(int, taken);
    QFETCH(QList<int>, leftBehind);
    QTemporaryDir scratch;
    const QString menuFile = QDir::toNativeSeparators(scratch.filePath(QStringLiteral("Menü.txt")));
    QVERIFY(OwnFile::makePrivateFolder(RecoveryFile::folder()));
    for (const int number : withWork)
        writeBytes(RecoverySlot::pathOf(menuFile, number), encodedFor(menuFile, {QStringLiteral("Arbeit |")}));
    std::vector<std::unique_ptr<RecoverySlot>> running;
    for (int i = 0; i < held.size(); ++i) {
        running.push_back(std::make_unique<RecoverySlot>(menuFile));
        QCOMPARE(running.back()->path(), RecoverySlot::pathOf(menuFile, held.at(i)));
        age(running.back()->path().chopped(QStringLiteral(".wiederherstellung").size()) + QStringLiteral(".sperre"));
    }

    const RecoverySlot slot(menuFile);

    QCOMPARE(slot.path(), RecoverySlot::pathOf(menuFile, taken));
    QCOMPARE(slot.heldElsewhere(), !held.isEmpty());
    QStringList expectedLeft;
    for (const int number : leftBehind)
        expectedLeft.append(RecoverySlot::pathOf(menuFile, number));
    QCOMPARE(slot.leftBehind(), expectedLeft);
    QCOMPARE(slot.foreign(), QStringList());
    for (const int number : withWork)
        QFile::remove(RecoverySlot::pathOf(menuFile, number));
}

// An editor that was killed leaves its lock behind; the next start takes it, and the work
// beside it, as its own.
void TestRecoveryFile::aLockOfAnEditorThatEndedIsTaken()
{
    QTemporaryDir scratch;
    const QString menuFile = QDir::toNativeSeparators(scratch.filePath(QStringLiteral("Menü.txt")));
    QVERIFY(OwnFile::makePrivateFolder(RecoveryFile::folder()));
    const QString path = RecoverySlot::pathOf(menuFile, 1);
    writeBytes(path, encodedFor(menuFile, {QStringLiteral("Arbeit |")}));
    const qint64 ended = endedProcessId();
    QVERIFY(ended > 0);
    // What QLockFile writes: the process id, the program's name and the machine's.
    const QString lockPath = path.chopped(QStringLiteral(".wiederherstellung").size()) + QStringLiteral(".sperre");
    writeBytes(lockPath, QByteArray::number(ended) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
                             + QSysInfo::machineHostName().toUtf8() + '\n');
    age(lockPath);

    {
        const RecoverySlot slot(menuFile);
        QCOMPARE(slot.path(), path);
        QVERIFY(!slot.heldElsewhere());
        QVERIFY(QFileInfo::exists(lockPath));
        QVERIFY(!readBytes(lockPath).startsWith(QByteArray::number(ended) + '\n'));
    }
    QVERIFY(!QFileInfo::exists(lockPath));
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "tst_recoveryfile.moc"
