#include "entryfindings.h"
#include "goldencases.h"
#include "menufile.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "exportedtables.h"
#include "tablecheck.h"
#include "testfiles.h"

#include <QDir>
#include <QTest>

using namespace TestFiles;

namespace {

QString caseDirectory(const QString &name)
{
    return QStringLiteral(CHECK_TEST_CASES "/") + name;
}

QStringList findingLines(const std::vector<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(QStringLiteral("%1: %2: %3")
                         .arg(finding.lineNumber)
                         .arg(finding.severity == Finding::Severity::Error ? QStringLiteral("Fehler")
                                                                           : QStringLiteral("Warnung"))
                         .arg(finding.message));
    return lines;
}

} // namespace

class TestTableCheck : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatTheDeviceWouldGetWrong_data();
    void findsWhatTheDeviceWouldGetWrong();
};

// Each case is a small assembler file (input.asm), or a menu file (input.txt) checked as its
// export, with the findings it must give (expected.txt); width.txt sets the display width.
void TestTableCheck::findsWhatTheDeviceWouldGetWrong_data()
{
    QTest::addColumn<QString>("caseName");
    const QStringList cases = GoldenCases::names(QStringLiteral(CHECK_TEST_CASES));
    QVERIFY(cases.size() >= 15);
    for (const QString &name : cases)
        QTest::newRow(qPrintable(name)) << name;
}

void TestTableCheck::findsWhatTheDeviceWouldGetWrong()
{
    QFETCH(QString, caseName);
    const QDir directory(caseDirectory(caseName));
    CheckOptions options;
    if (directory.exists(QStringLiteral("width.txt")))
        options.displayWidth = readLines(directory.filePath(QStringLiteral("width.txt"))).first().toInt();

    DeviceTables tables;
    std::vector<bool> meantAsRoutine;
    QStringList walkFaults;
    MenuTree tree;
    if (directory.exists(QStringLiteral("input.asm"))) {
        const Outcome read = readDeviceTables(readBytes(directory.filePath(QStringLiteral("input.asm"))), tables);
        QVERIFY2(read.ok(), qPrintable(read.message()));
    } else {
        QString lastKey;
        QVERIFY(decodeMenuFile(readBytes(directory.filePath(QStringLiteral("input.txt"))), tree, lastKey).ok());
        QByteArray asmBytes;
        const Outcome exported = exportedTables(tree, asmBytes, tables, meantAsRoutine, walkFaults);
        QVERIFY2(exported.ok(), qPrintable(exported.message()));
        options.meantAsRoutine = &meantAsRoutine;
    }

    // Tables that the export refuses to write are not checked: its reasons are the findings.
    // A menu file is checked entry by entry, as the editor checks it; it has no lines of the
    // assembler file to point to.
    std::vector<Finding> findings;
    for (const QString &fault : walkFaults)
        findings.push_back({Finding::Severity::Error, 0, fault});
    if (!options.meantAsRoutine)
        findings = checkTables(tables, options);
    else if (walkFaults.isEmpty())
        findings = menuFileFindings(tree, options.displayWidth);

    QCOMPARE(findingLines(findings), readLines(directory.filePath(QStringLiteral("expected.txt"))));
    const bool anyError =
        readLines(directory.filePath(QStringLiteral("expected.txt"))).join(u'\n').contains(QStringLiteral(": Fehler: "));
    QCOMPARE(hasErrors(findings), anyError);
}

QTEST_GUILESS_MAIN(TestTableCheck)
#include "tst_tablecheck.moc"
