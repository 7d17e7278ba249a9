#include "asmtablesreader.h"
#include "tablecompare.h"

#include <QTest>

Q_DECLARE_METATYPE(TableComparison::Result)

namespace {

// A main menu of three entries: A opens menu 1, B opens menu 2, C runs Run; menu 1 holds X (a
// routine), menu 2 holds Y (a routine) and Z (opens menu 3, which holds W).
const QByteArray expectedFile = "MenueEntrys: DB 6, 2, 4, 2\n"
                                "MenueText: DB 'A', 0, 'B', 0, 'C', 0\n"
                                " DB 'X', 0\n"
                                " DB 'Y', 0, 'Z', 0\n"
                                " DB 'W', 0\n"
                                "MenueCmdPos: DB 3, 1, 2, 1\n"
                                "MenueCmd: DW 1, 2, Run\n"
                                " DW RunX\n"
                                " DW RunY, 3\n"
                                " DW RunW\n";

DeviceTables tablesOf(const QByteArray &file)
{
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
    if (!read)
        qFatal("%s", qPrintable(read.message()));
    return tables;
}

} // namespace

class TestTableCompare : public QObject
{
    Q_OBJECT

private slots:
    void comparesWhatTheDeviceDoes_data();
    void comparesWhatTheDeviceDoes();
};

void TestTableCompare::comparesWhatTheDeviceDoes_data()
{
    QTest::addColumn<QByteArray>("actualFile");
    QTest::addColumn<TableComparison::Result>("result");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<int>("line");

    QTest::newRow("the same") << expectedFile << TableComparison::Result::Same << QString() << 0;
    QTest::newRow("respelled") << QByteArray("MenueEntrys: DB 6h, 0x2, 100b, 2\n"
                                             "MenueText: DB \"A\", 0, `B\\0C`, 0\n"
                                             " DB 'X', 0, 'Y', 0, 'Z', 0, 'W', 0\n"
                                             "MenueCmdPos: DB 3, 1, 2, 1\n"
                                             "MenueCmd: DW 1, 1+1, Run, RunX, RunY, 3, RunW\n")
                               << TableComparison::Result::Same << QString() << 0;
    // Menus 1 and 3 swap their numbers; 2 keeps its own.
    QTest::newRow("renumbered") << QByteArray("MenueEntrys: DB 6, 2, 4, 2\n"
                                              "MenueText: DB 'A', 0, 'B', 0, 'C', 0\n"
                                              " DB 'W', 0\n"
                                              " DB 'Y', 0, 'Z', 0\n"
                                              " DB 'X', 0\n"
                                              "MenueCmdPos: DB 3, 1, 2, 1\n"
                                              "MenueCmd: DW 3, 2, Run\n"
                                              " DW RunW\n"
                                              " DW RunY, 1\n"
                                              " DW RunX\n")
                                << TableComparison::Result::Renumbered << QString() << 0;
    QTest::newRow("two entries open one menu")
        << QByteArray("MenueEntrys: DB 6, 2, 4, 2\n"
                      "MenueText: DB 'A', 0, 'B', 0, 'C', 0\n"
                      " DB 'X', 0\n"
                      " DB 'Y', 0, 'Z', 0\n"
                      " DB 'W', 0\n"
                      "MenueCmdPos: DB 3, 1, 2, 1\n"
                      "MenueCmd: DW 1, 2, Run\n"
                      " DW RunX\n"
                      " DW RunY, 1\n"
                      " DW RunW\n")
        << TableComparison::Result::Different
        << QStringLiteral("bei Eintrag „B > Z“: das Gerät öffnet mit „1“ ein anderes Menü.") << 9;
    QTest::newRow("an entry fewer") << QByteArray("MenueEntrys: DB 6, 2, 2, 2\n"
                                                  "MenueText: DB 'A', 0, 'B', 0, 'C', 0\n"
                                                  " DB 'X', 0\n"
                                                  " DB 'Y', 0\n"
                                                  " DB 'W', 0\n"
                                                  "MenueCmdPos: DB 3, 1, 1, 1\n"
                                                  "MenueCmd: DW 1, 2, Run\n"
                                                  " DW RunX\n"
                                                  " DW RunY\n"
                                                  " DW RunW\n")
                                    << TableComparison::Result::Different
                                    << QStringLiteral("im Menü „B“: 1 Einträge statt 2.") << 4;
    QTest::newRow("a routine for a menu")
        << QByteArray(expectedFile).replace(" DW RunY, 3", " DW RunY, RunZ") << TableComparison::Result::Different
        << QStringLiteral("bei Eintrag „B > Z“: das Gerät springt „RunZ“ an, statt ein Menü zu öffnen.") << 9;
    // The commands are kept as the file's bytes: a message shows them in Windows-1252.
    QTest::newRow("a routine renamed in Windows-1252")
        << QByteArray(expectedFile).replace(" DW RunY, 3", " DW R\xfc\x80Y, 3") << TableComparison::Result::Different
        << QStringLiteral("bei Eintrag „B > Y“: das Gerät springt „Rü€Y“ an statt „RunY“.") << 9;
    QTest::newRow("a menu more") << QByteArray(expectedFile)
                                        .replace("DB 6, 2, 4, 2", "DB 6, 2, 4, 2, 2")
                                        .replace("DB 3, 1, 2, 1", "DB 3, 1, 2, 1, 1")
                                        .append(" DW RunV\n")
                                 << TableComparison::Result::Different
                                 << QStringLiteral("„Menü.asm“ hat 5 Menüs, der Export 4.") << 5;
}

void TestTableCompare::comparesWhatTheDeviceDoes()
{
    QFETCH(QByteArray, actualFile);
    QFETCH(TableComparison::Result, result);
    QFETCH(QString, difference);
    QFETCH(int, line);

    const TableComparison comparison = compareTables(tablesOf(expectedFile), tablesOf(actualFile),
                                                     QStringLiteral("Menü.asm"));
    QCOMPARE(comparison.result, result);
    QCOMPARE(comparison.difference, difference);
    QCOMPARE(comparison.actualLine, line);
}

QTEST_GUILESS_MAIN(TestTableCompare)
#include "tst_tablecompare.moc"
