#include "export/asmexport.h"
#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/nodetag.h"
#include "testfiles.h"
#include "treetext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace TestFiles;

namespace {

QString caseDirectory(const QString &name)
{
    return QStringLiteral(EXPORT_TEST_CASES "/") + name;
}

QStringList treeLinesOf(const QString &caseName)
{
    return readLines(caseDirectory(caseName) + QStringLiteral("/tree.txt"));
}

// A complete binary tree of 2n + 1 nodes named by their breadth-first position: node c
// has the children 2c + 1 and 2c + 2, so exactly the nodes 0 to n - 1 are submenu nodes
// and the export gives node c the menu number c + 1.
QStringList binaryTreeLines(int submenus)
{
    const int nodeCount = 2 * submenus + 1;
    QStringList lines;
    lines.reserve(nodeCount);
    const std::function<void(int, int)> add = [&](int node, int depth) {
        if (node >= nodeCount)
            return;
        lines.append(QString(2 * depth, u' ') + QString::number(node));
        add(2 * node + 1, depth + 1);
        add(2 * node + 2, depth + 1);
    };
    add(0, 0);
    return lines;
}

QStringList repeated(const QString &line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line);
    return lines;
}

// A started-up editor whose program directory is a fresh temporary one, holding lines.
struct Workspace
{
    explicit Workspace(const QStringList &lines, const QString &subdirectory = QString())
    {
        state.startUp(subdirectory.isEmpty() ? directory.path() : directory.filePath(subdirectory));
        state.tree().clear();
        TreeText::build(state.tree(), lines);
    }

    QString asmFile() const { return asmFileName(state.menuFile()); }

    QTemporaryDir directory;
    EditorState state;
};

} // namespace

class TestAsmExport : public QObject
{
    Q_OBJECT

private slots:
    void encodesGoldenCases_data();
    void encodesGoldenCases();
    void numbersSubmenuNodesInTheirTags();
    void acceptsValuesAtTheLimits_data();
    void acceptsValuesAtTheLimits();
    void refusesWithoutWriting_data();
    void refusesWithoutWriting();
    void reportsUnwritableFile();
    void replacesTheFileWhole();
    void storesTheFieldOnlyForASelectedNode_data();
    void storesTheFieldOnlyForASelectedNode();
    void namesTheFileAfterTheMenuFile_data();
    void namesTheFileAfterTheMenuFile();
};

void TestAsmExport::encodesGoldenCases_data()
{
    QTest::addColumn<QString>("caseName");
    const QStringList cases = QDir(QStringLiteral(EXPORT_TEST_CASES)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (cases.isEmpty())
        qFatal("no golden cases in %s", EXPORT_TEST_CASES);
    for (const QString &name : cases)
        QTest::newRow(qPrintable(name)) << name;
}

void TestAsmExport::encodesGoldenCases()
{
    QFETCH(QString, caseName);
    MenuTree tree;
    TreeText::build(tree, treeLinesOf(caseName));

    QByteArray bytes;
    const Outcome outcome = encodeAsmFile(tree, bytes);

    QVERIFY2(outcome, qPrintable(outcome.message()));
    QCOMPARE(bytes, readBytes(caseDirectory(caseName) + QStringLiteral("/expected.asm")));
}

void TestAsmExport::numbersSubmenuNodesInTheirTags()
{
    MenuTree tree;
    TreeText::build(tree, treeLinesOf(QStringLiteral("breadth_first")));
    // A number left from an earlier export on a node that no longer opens a menu.
    SetMenuNumber(tree, tree.find(QStringLiteral(".6")), 7);

    QByteArray bytes;
    QVERIFY(encodeAsmFile(tree, bytes));

    QList<int> numbers;
    tree.forEachNode([&numbers](MenuNode *node) { numbers.append(GetMenuNumber(node)); });
    // Start, Messen, Spannung, Strom, Mehr, Tief, Info, Version
    QCOMPARE(numbers, QList<int>({1, 2, 0, 0, 4, 0, 3, 0}));
    QCOMPARE(GetFunction(tree.find(QStringLiteral(".4"))), QStringLiteral(" MessI "));
}

void TestAsmExport::acceptsValuesAtTheLimits_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("fragment");

    QTest::newRow("text length 255") << QStringList{QStringLiteral("Erster"), QString(247, u'x')}
                                     << QByteArray("MenueEntrys:        DB 0FFh\r\n");
    QTest::newRow("159 entries") << repeated(QString(), 159) << QByteArray("MenueCmdPos:        DB 9Fh\r\n");
    QTest::newRow("160 entries") << repeated(QString(), 160) << QByteArray("MenueCmdPos:        DB 0A0h\r\n");
    QTest::newRow("255 entries") << repeated(QString(), 255) << QByteArray("MenueCmdPos:        DB 0FFh\r\n");
    QTest::newRow("32766 submenus") << binaryTreeLines(32766) << QByteArray("DW 7FFEh, xxxxh\r\n");
}

void TestAsmExport::acceptsValuesAtTheLimits()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, fragment);
    MenuTree tree;
    TreeText::build(tree, lines);

    QByteArray bytes;
    const Outcome outcome = encodeAsmFile(tree, bytes);

    QVERIFY2(outcome, qPrintable(outcome.message()));
    QVERIFY(bytes.contains(fragment));
}

void TestAsmExport::refusesWithoutWriting_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty tree") << QStringList() << QStringLiteral("Das Menü ist leer.");
    QTest::newRow("text length 256")
        << QStringList{QStringLiteral("Erster"), QString(248, u'x')}
        << QStringLiteral("Das Hauptmenü hat eine Textlänge von 256 Bytes; höchstens 255 sind möglich.");
    QTest::newRow("text length 300 in a submenu")
        << QStringList{QStringLiteral("Start"), QStringLiteral("  Erster"), QStringLiteral("  ") + QString(292, u'x')}
        << QStringLiteral("Das Menü „Start“ hat eine Textlänge von 300 Bytes; höchstens 255 sind möglich.");
    QTest::newRow("256 entries") << QStringList{QStringLiteral("A")} + repeated(QString(), 255)
                                 << QStringLiteral("Das Hauptmenü hat 256 Einträge; höchstens 255 sind möglich.");
    QTest::newRow("32767 submenus") << binaryTreeLines(32767)
                                    << QStringLiteral("Der Eintrag „… > 30 > 62 > 126 > 254 > 510 > 1022 > 2046 > 4094 > 8190 > "
                                                      "16382 > 32766“ bräuchte die Menünummer 32767; mehr als 32766 Untermenüs sind "
                                                      "nicht möglich.");
    QTest::newRow("display text") << QStringList{QStringLiteral("Start"), QStringLiteral("  Gewicht Ω :kg |W")}
                                  << QStringLiteral("Der Text des Eintrags „Start > Gewicht Ω“ enthält das Zeichen „Ω“, "
                                                    "das es in Windows-1252 nicht gibt.");
    QTest::newRow("character beyond 16 bits") << QStringList{QStringLiteral("Lachen 😀")}
                                              << QStringLiteral("Der Text des Eintrags „Lachen 😀“ enthält das Zeichen "
                                                                "„😀“, das es in Windows-1252 nicht gibt.");
    QTest::newRow("long text quoted short")
        << QStringList{QString(1000000, u'x') + u'Ω'}
        << u"Der Text des Eintrags „"_qs + QString(24, u'x')
               + u"…“ enthält das Zeichen „Ω“, das es in Windows-1252 nicht gibt."_qs;
    QTest::newRow("command") << QStringList{QStringLiteral("Messen |Mess→U")}
                             << QStringLiteral("Die Funktion des Eintrags „Messen“ enthält das Zeichen „→“, das es "
                                               "in Windows-1252 nicht gibt.");
}

void TestAsmExport::refusesWithoutWriting()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Workspace workspace(lines);

    const Outcome withoutFile = ExportAsm(workspace.state);
    QCOMPARE(withoutFile.message(), message);
    QVERIFY(!QFile::exists(workspace.asmFile()));

    const QByteArray old("; alte Tabellen\r\n");
    writeBytes(workspace.asmFile(), old);
    const Outcome withFile = ExportAsm(workspace.state);
    QCOMPARE(withFile.message(), message);
    QCOMPARE(readBytes(workspace.asmFile()), old);
}

void TestAsmExport::reportsUnwritableFile()
{
    Workspace workspace({QStringLiteral("Start")}, QStringLiteral("fehlt"));

    const Outcome outcome = ExportAsm(workspace.state);

    QVERIFY(!outcome);
    QVERIFY2(outcome.message().startsWith(QStringLiteral("Die Datei „")), qPrintable(outcome.message()));
    QVERIFY(!QFileInfo::exists(workspace.directory.filePath(QStringLiteral("fehlt"))));
}

void TestAsmExport::replacesTheFileWhole()
{
    Workspace workspace(treeLinesOf(QStringLiteral("worked_example")));
    const QByteArray expected = readBytes(caseDirectory(QStringLiteral("worked_example")) + QStringLiteral("/expected.asm"));
    writeBytes(workspace.asmFile(), expected + expected);

    QVERIFY(ExportAsm(workspace.state));
    QCOMPARE(readBytes(workspace.asmFile()), expected);
    QVERIFY(ExportAsm(workspace.state));
    QCOMPARE(readBytes(workspace.asmFile()), expected);
}

void TestAsmExport::storesTheFieldOnlyForASelectedNode_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArray>("commandLine");

    QTest::newRow("node selected") << true << QStringLiteral("Init") << QByteArray("MenueCmd:           DW Init\r\n");
    QTest::newRow("no node selected") << false << QString() << QByteArray("MenueCmd:           DW xxxxh\r\n");
}

void TestAsmExport::storesTheFieldOnlyForASelectedNode()
{
    QFETCH(bool, selected);
    QFETCH(QString, function);
    QFETCH(QByteArray, commandLine);
    QTemporaryDir directory;
    EditorState state;
    state.startUp(directory.path());
    MenuNode *start = state.tree().first();
    state.selectNode(start);
    state.setFunctionText(QStringLiteral("Init"));
    if (selected)
        state.setSelectedNode(start);

    QVERIFY(ExportAsm(state));

    QCOMPARE(GetFunction(start), function);
    QVERIFY(readBytes(asmFileName(state.menuFile())).contains(commandLine));
}

void TestAsmExport::namesTheFileAfterTheMenuFile_data()
{
    QTest::addColumn<QString>("menuFile");
    QTest::addColumn<QString>("asmFile");

    QTest::newRow("extension") << QStringLiteral("/opt/geraet/Menü.txt") << QStringLiteral("/opt/geraet/Menü.asm");
    QTest::newRow("last dot of the name") << QStringLiteral("/opt/menu.v2.txt") << QStringLiteral("/opt/menu.v2.asm");
    QTest::newRow("no dot in the name") << QStringLiteral("/opt/geraet.1/Menü")
                                        << QStringLiteral("/opt/geraet.1/Menü.asm");
    QTest::newRow("directory kept as given") << QStringLiteral("projekt//./alt/../Menü.txt")
                                             << QStringLiteral("projekt//./alt/../Menü.asm");
    QTest::newRow("name only") << QStringLiteral("Menü.txt") << QStringLiteral("Menü.asm");
}

void TestAsmExport::namesTheFileAfterTheMenuFile()
{
    QFETCH(QString, menuFile);
    QFETCH(QString, asmFile);

    QCOMPARE(asmFileName(menuFile), asmFile);
}

QTEST_GUILESS_MAIN(TestAsmExport)
#include "tst_asmexport.moc"
