#include "capturingmainwindow.h"
#include "editorfiles.h"
#include "menucommands.h"
#include "menutree.h"
#include "plantedname.h"
#include "recoveryfile.h"
#include "testfiles.h"
#include "treetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestFiles::readBytes;
using TestFiles::writeBytes;

namespace {

using Form = std::unique_ptr<CapturingMainWindow>;

// A window on the menu file "Menü.txt" in directory, shown.
Form openWindow(const QString &directory)
{
    auto form = std::make_unique<CapturingMainWindow>(directory);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the window is not shown");
    return form;
}

// The start-up's message, once it has been told.
QString startUpMessage(CapturingMainWindow &form)
{
    if (!QTest::qWaitFor([&] { return !form.notices.isEmpty() || !form.failures.isEmpty(); }))
        return QString();
    return (form.notices + form.failures).join(u'\n');
}

// Renames the first node, as unsaved work of the window.
void work(CapturingMainWindow &form, const QString &text)
{
    form.history().rename(form.state().tree().first(), text);
}

QString menuFileIn(const QTemporaryDir &directory)
{
    return QDir::toNativeSeparators(directory.filePath(QStringLiteral("Menü.txt")));
}

// Every recovery file of the menu files in the folder, with its content, work set aside
// included.
QStringList recoveryFilesHolding(const QByteArray &text)
{
    QStringList found;
    const QDir folder(RecoveryFile::folder());
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (!name.endsWith(QStringLiteral(".sperre")) && readBytes(folder.filePath(name)).contains(text))
            found.append(name);
    }
    return found;
}

void removeRecoveryFiles()
{
    QDir(RecoveryFile::folder()).removeRecursively();
}

} // namespace

class TestRecoveryWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void twoEditorsOnOneMenuFileKeepTheirOwnWork();
    void whatLiesUnderTheRecoveryFilesNameIsLeftAlone_data();
    void whatLiesUnderTheRecoveryFilesNameIsLeftAlone();
    void aRecoveryFileOfAnotherMenuIsNotLoaded();
    void aMenuFileNamedIsLoadedAtStart_data();
    void aMenuFileNamedIsLoadedAtStart();

private:
    QTemporaryDir m_dataHome;
};

void TestRecoveryWindows::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
    MainWindow::setRecoveryIntervalForTesting(20);
}

void TestRecoveryWindows::init()
{
    removeRecoveryFiles();
}

void TestRecoveryWindows::cleanupTestCase()
{
    MainWindow::setRecoveryIntervalForTesting(-1);
}

// Two windows on one menu file each keep their work in a recovery file of their own; after
// both closed, the next start brings back one and says where the other lies, and a second
// editor started beside it brings back the other.
void TestRecoveryWindows::twoEditorsOnOneMenuFileKeepTheirOwnWork()
{
    QTemporaryDir directory;
    const QString menuFile = menuFileIn(directory);
    Form first = openWindow(directory.path());
    work(*first, QStringLiteral("Erstes"));
    QTRY_COMPARE(recoveryFilesHolding("\tErstes\t").size(), 1);

    Form second = openWindow(directory.path());
    const QString told = startUpMessage(*second);
    QVERIFY2(told.contains(QStringLiteral("„%1“ ist schon in einem anderen Menüeditor offen").arg(menuFile)),
             qPrintable(told));
    QVERIFY2(!told.contains(u'\n'), qPrintable(told));
    QCOMPARE(TreeText::flatten(second->state().tree()), QStringList{QStringLiteral("Start")});
    QVERIFY(!second->isWindowModified());
    work(*second, QStringLiteral("Zweites"));
    QTRY_COMPARE(recoveryFilesHolding("\tZweites\t").size(), 1);
    QCOMPARE(recoveryFilesHolding("\tErstes\t").size(), 1);

    // The first window closed first: the last one's work must not take the place of its work.
    QVERIFY(first->close());
    first.reset();
    QVERIFY(second->close());
    second.reset();
    QCOMPARE(recoveryFilesHolding("\tErstes\t").size(), 1);
    QCOMPARE(recoveryFilesHolding("\tZweites\t").size(), 1);

    Form third = openWindow(directory.path());
    const QString thirdTold = startUpMessage(*third);
    const QStringList thirdTree = TreeText::flatten(third->state().tree());
    QVERIFY(thirdTree == QStringList{QStringLiteral("Erstes")} || thirdTree == QStringList{QStringLiteral("Zweites")});
    const QString other = thirdTree.first() == u"Erstes" ? QStringLiteral("\tZweites\t") : QStringLiteral("\tErstes\t");
    const QStringList otherFile = recoveryFilesHolding(other.toUtf8());
    QCOMPARE(otherFile.size(), 1);
    QVERIFY2(thirdTold.contains(QDir::toNativeSeparators(RecoveryFile::folder() + u'/' + otherFile.first())),
             qPrintable(thirdTold));
    QVERIFY2(thirdTold.contains(QStringLiteral("zweiter Menüeditor")), qPrintable(thirdTold));
    QVERIFY(third->isWindowModified());

    Form fourth = openWindow(directory.path());
    const QString fourthTold = startUpMessage(*fourth);
    QCOMPARE(TreeText::flatten(fourth->state().tree()), QStringList{other.mid(1, other.size() - 2)});
    QVERIFY2(fourthTold.contains(QStringLiteral("anderen Menüeditor offen")), qPrintable(fourthTold));
    QVERIFY(fourth->isWindowModified());
    QVERIFY(third->failures.isEmpty());
    QVERIFY(fourth->failures.isEmpty());
}

void TestRecoveryWindows::whatLiesUnderTheRecoveryFilesNameIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : PlantedName::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Something other than the user's own regular file under the recovery file's name: the
// start-up names it, nothing reads, follows, writes, moves or deletes it, and the window's
// work goes into a recovery file of its own, which the next start brings back.
void TestRecoveryWindows::whatLiesUnderTheRecoveryFilesNameIsLeftAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir directory;
    QTemporaryDir scratch;
    const QString path = RecoveryFile::pathFor(menuFileIn(directory));
    QVERIFY(QDir().mkpath(RecoveryFile::folder()));
    if (!PlantedName::plant(kind, path, scratch.path()))
        QSKIP("this cannot be planted here (a device or another user's file needs root)");
    const auto removePlanted = qScopeGuard([&] {
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    });
    const QString before = PlantedName::state(path, scratch.path());

    Form form = openWindow(directory.path());
    const QString told = startUpMessage(*form);
    QVERIFY2(told.contains(QStringLiteral("„%1“").arg(QDir::toNativeSeparators(path))), qPrintable(told));
    QCOMPARE(TreeText::flatten(form->state().tree()), QStringList{QStringLiteral("Start")});
    work(*form, QStringLiteral("Arbeit"));
    QTRY_COMPARE(recoveryFilesHolding("\tArbeit\t").size(), 1);
    QVERIFY(form->close());
    form.reset();
    QCOMPARE(PlantedName::state(path, scratch.path()), before);

    Form again = openWindow(directory.path());
    QCOMPARE(TreeText::flatten(again->state().tree()), QStringList{QStringLiteral("Arbeit")});
    QVERIFY(again->close());
    QCOMPARE(PlantedName::state(path, scratch.path()), before);
}

// A recovery file that names another menu file is not this menu's work: it is set aside,
// and the message names both menu files.
void TestRecoveryWindows::aRecoveryFileOfAnotherMenuIsNotLoaded()
{
    QTemporaryDir directory;
    QTemporaryDir elsewhere;
    const QString menuFile = menuFileIn(directory);
    const QString other = menuFileIn(elsewhere);
    MenuTree tree;
    const QString lastKey = TreeText::build(tree, {QStringLiteral("Fremd |")});
    QVERIFY(QDir().mkpath(RecoveryFile::folder()));
    writeBytes(RecoveryFile::pathFor(menuFile), RecoveryFile::encode({tree, other, lastKey, nullptr, {}}));

    Form form = openWindow(directory.path());
    const QString told = startUpMessage(*form);

    QCOMPARE(TreeText::flatten(form->state().tree()), QStringList{QStringLiteral("Start")});
    QVERIFY(!form->isWindowModified());
    QVERIFY2(told.contains(QStringLiteral("„%1“").arg(other)), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("„%1“").arg(menuFile)), qPrintable(told));
    QCOMPARE(recoveryFilesHolding("\tFremd\t").size(), 1);
    QVERIFY(!QFileInfo::exists(RecoveryFile::pathFor(menuFile)));
}

void TestRecoveryWindows::aMenuFileNamedIsLoadedAtStart_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QByteArray>("menuFile");   // null: none there
    QTest::addColumn<QStringList>("recovered"); // the recovery file's tree; empty: none
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("failure"); // a part of the start-up's failure message

    const QByteArray menu("1-Start|Init\r\n1.1-Messen|Messung\r\n");
    const QStringList loaded{QStringLiteral("Start |Init"), QStringLiteral("  Messen |Messung")};
    const QStringList start{QStringLiteral("Start")};
    QTest::newRow("a menu file named") << true << menu << QStringList() << loaded << QString();
    QTest::newRow("a menu file named, not there yet") << true << QByteArray() << QStringList() << start << QString();
    QTest::newRow("a file named that is no menu")
        << true << QByteArray("1-Start|\r\nkein Eintrag\r\n") << QStringList() << start << QStringLiteral("Zeile 2");
    QTest::newRow("a menu file named, with unsaved work") << true << menu << QStringList{QStringLiteral("Gerettet |")}
                                                          << QStringList{QStringLiteral("Gerettet |")} << QString();
    QTest::newRow("nothing named") << false << menu << QStringList() << start << QString();
}

// A menu file named on the command line is loaded at start, unless a recovery file holds
// unsaved work of it; without a name the menu starts as "Start".
void TestRecoveryWindows::aMenuFileNamedIsLoadedAtStart()
{
    QFETCH(bool, named);
    QFETCH(QByteArray, menuFile);
    QFETCH(QStringList, recovered);
    QFETCH(QStringList, tree);
    QFETCH(QString, failure);
    QTemporaryDir directory;
    const QString path = menuFileIn(directory);
    if (!menuFile.isNull())
        writeBytes(path, menuFile);
    if (!recovered.isEmpty()) {
        MenuTree work;
        const QString lastKey = TreeText::build(work, recovered);
        QVERIFY(QDir().mkpath(RecoveryFile::folder()));
        writeBytes(RecoveryFile::pathFor(path), RecoveryFile::encode({work, path, lastKey, nullptr, {}}));
    }

    CapturingMainWindow form(MenuFilePath{path},
                             named ? MainWindow::StartUpLoad::MenuFile : MainWindow::StartUpLoad::None);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(TreeText::flatten(form.state().tree()), tree);
    QCOMPARE(form.isWindowModified(), !recovered.isEmpty());
    QVERIFY(!form.history().canUndo());
    if (!failure.isEmpty()) {
        QTRY_COMPARE(form.failures.size(), 1);
        QVERIFY2(form.failures.first().contains(failure), qPrintable(form.failures.first()));
        QVERIFY2(form.failures.first().contains(path), qPrintable(form.failures.first()));
    } else {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCoreApplication::processEvents();
        QCOMPARE(form.failures, QStringList());
        QCOMPARE(form.notices.size(), recovered.isEmpty() ? 0 : 1);
    }
    // What was loaded is what "speichern" may replace without a question.
    if (named && tree == QStringList{QStringLiteral("Start |Init"), QStringLiteral("  Messen |Messung")})
        QVERIFY(!unseenMenuFile(form.state()));
    if (!menuFile.isNull())
        QCOMPARE(readBytes(path), menuFile);
}

QTEST_MAIN(TestRecoveryWindows)
#include "tst_recoverywindows.moc"
