#include "contenthash.h"
#include "fileidentity.h"
#include "textfilewriter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The writer puts a new file in place of an old one through steps that a file system can
// fail: writing, syncing the file, closing it, renaming it over the old one and syncing the
// folder. Whatever step fails, the old file stays byte for byte, no other file is left in the
// folder, and the failure names the file and its cause.
class TestAtomicWriter : public QObject
{
    Q_OBJECT

private slots:
    void failedStepKeepsTheOldFile_data();
    void failedStepKeepsTheOldFile();
    void replacedFileIsStamped_data();
    void replacedFileIsStamped();
};

namespace {

enum class Writer { Whole, Stream };

const QByteArray oldBytes = "1-Alt|\r\n1.1-Bleibt|R\r\n";
const QByteArray newBytes = "1-Neu|\r\n";

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

Outcome written(Writer writer, const QString &path, FileStamp *stamp = nullptr)
{
    if (writer == Writer::Whole)
        return writeFileAtomically(path, newBytes, stamp);
    AtomicFileStream file(path);
    if (!file.open())
        return Outcome::failure(QStringLiteral("not opened"));
    // In two pieces, as the menu file's writer hands its blocks over.
    file.write(QByteArrayView(newBytes).first(3));
    file.write(QByteArrayView(newBytes).sliced(3));
    Outcome outcome = file.commit();
    if (outcome && stamp)
        *stamp = file.stamp();
    return outcome;
}

} // namespace

void TestAtomicWriter::failedStepKeepsTheOldFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<WriteStep>("step");
    QTest::addColumn<QFileDevice::FileError>("error");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("cause");

    const QString full = QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
    const QString broken = QStringLiteral("Der Datenträger hat das Schreiben mit einem Fehler abgebrochen.");
    const struct
    {
        const char *name;
        WriteStep step;
    } steps[] = {{"write", WriteStep::Write},
                 {"sync", WriteStep::Sync},
                 {"close", WriteStep::Close},
                 {"rename", WriteStep::Rename},
                 {"folder sync", WriteStep::FolderSync}};
    for (const auto &[writerName, writer] : {std::pair{"whole", Writer::Whole}, std::pair{"stream", Writer::Stream}}) {
        for (const auto &[stepName, step] : steps) {
            const QString restored = step == WriteStep::FolderSync
                                         ? QStringLiteral(" Die alte Datei steht wieder an ihrem Platz.")
                                         : QString();
            QTest::addRow("%s, %s, full disk", writerName, stepName)
                << writer << step << QFileDevice::ResourceError << true << full + restored;
            QTest::addRow("%s, %s, I/O error", writerName, stepName)
                << writer << step << QFileDevice::WriteError << true << broken + restored;
        }
        // Without an old file there is none to keep: before the rename no file is left, after
        // it the new one stands, and the message says that it may not survive a crash.
        QTest::addRow("%s, sync, no old file", writerName)
            << writer << WriteStep::Sync << QFileDevice::WriteError << false << broken;
        QTest::addRow("%s, folder sync, no old file", writerName)
            << writer << WriteStep::FolderSync << QFileDevice::WriteError << false
            << broken
                   + QStringLiteral(
                       " Die neue Datei steht an ihrem Platz, doch ob sie einen Absturz übersteht, ist offen.");
    }
}

void TestAtomicWriter::failedStepKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QFETCH(WriteStep, step);
    QFETCH(QFileDevice::FileError, error);
    QFETCH(bool, oldFile);
    QFETCH(QString, cause);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Menü.txt"));
    if (oldFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(oldBytes), oldBytes.size());
    }

    failWriteStepForTesting(step, error);
    auto liftSeam = qScopeGuard([step] { failWriteStepForTesting(step, QFileDevice::NoError); });
    const Outcome outcome = written(writer, path);
    liftSeam.dismiss();
    failWriteStepForTesting(step, QFileDevice::NoError);

    QVERIFY(!outcome);
    QCOMPARE(
        outcome.message(),
        QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), cause));
    const bool newFileStands = !oldFile && step == WriteStep::FolderSync;
    QCOMPARE(filesIn(directory.path()),
             oldFile || newFileStands ? QStringList{QStringLiteral("Menü.txt")} : QStringList());
    if (oldFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), oldBytes);
    }
}

void TestAtomicWriter::replacedFileIsStamped_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("whole, over a file") << Writer::Whole << true;
    QTest::newRow("whole, a new file") << Writer::Whole << false;
    QTest::newRow("stream, over a file") << Writer::Stream << true;
    QTest::newRow("stream, a new file") << Writer::Stream << false;
}

// The stamp of what was written is the file's identity once it is in place, and the hash of
// the bytes as they were written.
void TestAtomicWriter::replacedFileIsStamped()
{
    QFETCH(Writer, writer);
    QFETCH(bool, oldFile);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Menü.txt"));
    if (oldFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(oldBytes), oldBytes.size());
    }

    FileStamp stamp;
    QVERIFY(written(writer, path, &stamp));

    QCOMPARE(filesIn(directory.path()), QStringList{QStringLiteral("Menü.txt")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), newBytes);
    QVERIFY(stamp.exists);
    QCOMPARE(stamp.size, newBytes.size());
    QCOMPARE(stamp.hash, contentHashOf(newBytes));
    QVERIFY(stamp.isUntouched(fileIdentity(path)));
}

QTEST_GUILESS_MAIN(TestAtomicWriter)
#include "tst_atomicwriter.moc"
