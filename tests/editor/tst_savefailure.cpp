#include "capturingmainwindow.h"
#include "menucommands.h"
#include "testfiles.h"
#include "textfilewriter.h"

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using TestFiles::readBytes;

// "speichern" on a file system that fails at one of the steps of replacing the menu file
// (network and FUSE file systems report some failures only at the sync or the close): the
// window names the file in a message, the caption keeps its "*", the file stays as it was,
// and the next "speichern", once the file system works, saves without a question.
class TestSaveFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedSaveLeavesTheWorkUnsaved_data();
    void failedSaveLeavesTheWorkUnsaved();

private:
    QTemporaryDir m_dataHome;
};

namespace {

void choose(CapturingMainWindow &form, int command)
{
    form.popupItem(command)->trigger();
}

} // namespace

void TestSaveFailure::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestSaveFailure::failedSaveLeavesTheWorkUnsaved_data()
{
    QTest::addColumn<WriteStep>("step");
    QTest::newRow("write") << WriteStep::Write;
    QTest::newRow("sync") << WriteStep::Sync;
    QTest::newRow("close") << WriteStep::Close;
    QTest::newRow("rename") << WriteStep::Rename;
    QTest::newRow("folder sync") << WriteStep::FolderSync;
}

void TestSaveFailure::failedSaveLeavesTheWorkUnsaved()
{
    QFETCH(WriteStep, step);
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Menü.txt"));
    CapturingMainWindow form(directory.path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    choose(form, MenuCommands::Insert);
    choose(form, MenuCommands::Save);
    QVERIFY(!form.isWindowModified());
    const QByteArray saved = readBytes(path);
    choose(form, MenuCommands::Insert);
    QVERIFY(form.isWindowModified());

    failWriteStepForTesting(step, QFileDevice::WriteError);
    auto liftSeam = qScopeGuard([step] { failWriteStepForTesting(step, QFileDevice::NoError); });
    choose(form, MenuCommands::Save);
    liftSeam.dismiss();
    failWriteStepForTesting(step, QFileDevice::NoError);

    QCOMPARE(form.failures.size(), 1);
    QVERIFY2(form.failures.first().startsWith(
                 QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(form.failures.first()));
    QVERIFY(form.isWindowModified());
    QCOMPARE(readBytes(path), saved);
    QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Menü.txt")});

    choose(form, MenuCommands::Save);
    QCOMPARE(form.failures.size(), 1);
    QVERIFY(!form.isWindowModified());
    QVERIFY(readBytes(path) != saved);
}

QTEST_MAIN(TestSaveFailure)
#include "tst_savefailure.moc"
