#include "testfiles.h"
#include "toolrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString cases = QStringLiteral(CHARSET_TEST_CASES);

// The golden cases' tree as a menu file.
const QByteArray menuFile = QStringLiteral("1-Größe wählen|\r\n1.1-Maß|SetMass\r\n1.2-Temp. °C|ShowTemp\r\n"
                                           "1.3-über', 0Dh, 'all|Jump\r\n2-Zurück|Back\r\n")
                                .toLatin1();

} // namespace

// menu2asm --zeichensatz: the export, --check, --walk and --recover for a display's character set.
class TestMenu2asmCharset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exportsForEachCharset_data();
    void exportsForEachCharset();
    void checksWalksAndRecovers();
    void refusesWhatIsNoCharset();

private:
    ToolRun run(const QStringList &arguments)
    {
        return runTool(QStringLiteral(MENU2ASM_PATH), arguments, m_dir.path());
    }
    QTemporaryDir m_dir;
};

void TestMenu2asmCharset::init()
{
    QVERIFY(m_dir.isValid());
    TestFiles::writeBytes(m_dir.filePath(u"Menü.txt"_qs), menuFile);
}

void TestMenu2asmCharset::exportsForEachCharset_data()
{
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QString>("golden");
    QTest::newRow("none") << QStringList() << "1252";
    QTest::newRow("1252") << QStringList{u"--zeichensatz"_qs, u"1252"_qs} << "1252";
    QTest::newRow("a00") << QStringList{u"--zeichensatz"_qs, u"a00"_qs} << "a00";
    QTest::newRow("A02") << QStringList{u"--zeichensatz=A02"_qs} << "a02";
}

void TestMenu2asmCharset::exportsForEachCharset()
{
    QFETCH(QStringList, option);
    QFETCH(QString, golden);
    const ToolRun exported = run(option + QStringList{u"Menü.txt"_qs, u"-o"_qs, u"-"_qs});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.standardOutput, TestFiles::readBytes(cases + u'/' + golden + u"/expected.asm"_qs));
}

// The pipeline checks, walks and rebuilds what the A00 display shows.
void TestMenu2asmCharset::checksWalksAndRecovers()
{
    const QStringList a00{u"--zeichensatz"_qs, u"a00"_qs};
    QCOMPARE(run(a00 + QStringList{u"Menü.txt"_qs}).exitCode, 0);
    // Up to date for A00, stale for Windows-1252; the menu file's own check names each ß.
    QCOMPARE(run(a00 + QStringList{u"--check"_qs, u"Menü.txt"_qs, u"Menü.asm"_qs}).exitCode, 0);
    QCOMPARE(run({u"--check"_qs, u"Menü.txt"_qs, u"Menü.asm"_qs}).exitCode, 1);
    const ToolRun checked = run(a00 + QStringList{u"--check"_qs, u"Menü.txt"_qs});
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.outputText().count(u"zeigt „ß“ als „β“"_qs), 2);
    QVERIFY(!run({u"--check"_qs, u"Menü.txt"_qs}).outputText().contains(u"zeigt"_qs));

    const ToolRun walked = run(a00 + QStringList{u"--walk"_qs, u"Menü.asm"_qs, u"--keys"_qs, u"enter"_qs});
    QCOMPARE(walked.exitCode, 0);
    QVERIFY2(walked.outputText().contains(u"|Gröβe wählen        |"_qs), qPrintable(walked.outputText()));
    QVERIFY(walked.outputText().contains(u"|Temp. °C            |"_qs));
    const ToolRun plain = run({u"--walk"_qs, u"Menü.asm"_qs, u"--keys"_qs, u"enter"_qs});
    QVERIFY(plain.outputText().contains(u"|Grïâe wáhlen        |"_qs));

    QCOMPARE(run(a00 + QStringList{u"--recover"_qs, u"Menü.asm"_qs, u"-o"_qs, u"Wieder.txt"_qs}).exitCode, 0);
    const ToolRun again = run(a00 + QStringList{u"Wieder.txt"_qs, u"-o"_qs, u"-"_qs});
    QCOMPARE(again.standardOutput, TestFiles::readBytes(m_dir.filePath(u"Menü.asm"_qs)));
}

void TestMenu2asmCharset::refusesWhatIsNoCharset()
{
    const ToolRun wrong = run({u"--zeichensatz"_qs, u"a01"_qs, u"Menü.txt"_qs});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.standardError.contains(u"--zeichensatz braucht 1252, a00 oder a02"_qs));
    TestFiles::writeBytes(m_dir.filePath(u"Ü.txt"_qs), QStringLiteral("1-Übersicht|Show\r\n").toLatin1());
    const ToolRun lacking = run({u"--zeichensatz"_qs, u"a00"_qs, u"Ü.txt"_qs, u"-o"_qs, u"-"_qs});
    QCOMPARE(lacking.exitCode, 1);
    QVERIFY(lacking.standardError.contains(u"„Ü“, das die Anzeige HD44780 A00 nicht hat"_qs));
}

QTEST_GUILESS_MAIN(TestMenu2asmCharset)
#include "tst_menu2asmcharset.moc"
