/*
 * Checks that an assembler file with the menu tables turns back into a menu file that exports the
 * same tables. The round trip goes from a tree through encodeAsmFile, readDeviceTables,
 * recoverMenuFile and decodeMenuFile to a second encodeAsmFile, and the two assembler files are
 * compared byte for byte, for generated trees and for stored golden files. Small hand-written
 * tables cover menus in another order, the notes on what a menu file cannot hold, and the
 * refusals. For a refusal the tables must still be read without an error, so that it is the
 * recovery that turns them down.
 */
#include "asmexport.h"
#include "goldencases.h"
#include "menufile.h"
#include "menutree.h"
#include "nodetag.h"
#include "asmtablesreader.h"
#include "tablerecovery.h"
#include "testfiles.h"
#include "treetext.h"

#include <QDir>

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Display texts of the kinds users type: umlauts, annotations, listed byte values, an
// apostrophe as its byte value, colons, dashes and dots, empty ones.
const QStringList displayTexts = {
    QStringLiteral("Start"),
    QStringLiteral("Einstellungen"),
    QStringLiteral("Größe"),
    QStringLiteral("Über €"),
    QStringLiteral("Strom :I"),
    QStringLiteral("A :B :C"),
    QStringLiteral("Zeit:10"),
    QStringLiteral("Ein', 0Dh, 0Ah, 'Aus"),
    QStringLiteral("Ein', 0dh, 0ah, 'Aus"),
    QStringLiteral("', 0Ah, '"),
    QStringLiteral("Don', 27h, 't"),
    QStringLiteral("Grad', 0B0h, 'C"),
    QStringLiteral("x',0Dh,'y"),
    QStringLiteral("Licht ein-aus"),
    QStringLiteral("1.5 V"),
    QString(),
    QStringLiteral("  Rand  "),
    QStringLiteral("Wert :"),
};

// Function texts: labels, surrounding spaces, spaces only, none, the placeholder, numbers above
// the number of menus, a character constant.
const QStringList functionTexts = {
    QStringLiteral("MessU"), QStringLiteral(" MessI "), QStringLiteral("   "),       QString(),
    QStringLiteral("xxxxh"), QStringLiteral("XXXXH"),   QStringLiteral("30000"),     QStringLiteral("7FFEh+1"),
    QStringLiteral("1000h"), QStringLiteral("'t'"),     QStringLiteral("Rück|kehr"), QStringLiteral("\tTab \t"),
};

// Limits for a generated tree. With {"small", 3, 4, 40} there are one to four top entries; an
// entry on the first two levels gets a submenu of one to four entries in 40 of 100 cases, and one
// on the third level gets none.
struct Shape
{
    const char *name;
    // Counts the top level, so 1 gives a flat menu.
    int maxDepth;
    // Bounds the top level as well as each submenu. It must be at least 1, because the count is
    // drawn as 1 plus a number below it.
    int maxChildren;
    // Compared with a draw from 0 to 99: 0 gives no submenu, 100 gives one wherever the depth
    // still allows it.
    int submenuPercent;
};

// Builds the same tree for the same seed and shape, because each choice is drawn from the one
// generator in a fixed order. Adding, dropping or moving a draw changes the trees behind the
// seeds, and a seed noted from an earlier failure no longer leads to its tree.
class MenuGenerator
{
public:
    MenuGenerator(quint32 seed, Shape shape) : m_random(seed), m_shape(shape) {}

    void build(MenuTree &tree)
    {
        const int topLevel = 1 + int(m_random.bounded(m_shape.maxChildren));
        for (int i = 0; i < topLevel; ++i)
            addNode(tree, nullptr, 0);
    }

private:
    // Adds an entry and then its subtree, depth first. The calls nest as deep as the tree, so the
    // chain shape reaches 2000 levels of recursion.
    void addNode(MenuTree &tree, MenuNode *parent, int depth)
    {
        // One running key serves the whole tree: each entry's key follows from that of the entry
        // added before it, whatever its level.
        m_key = nextKey(m_key);
        QString text = pick(displayTexts);
        // One entry in four gets a further annotation, also where the text has some already: "A :B
        // :C" becomes "A :B :C :Anmerkung".
        if (m_random.bounded(4) == 0)
            text += QStringLiteral(" :Anmerkung");
        MenuNode *node = tree.addChildTo(parent, QStringLiteral(".") + m_key, text);
        // The function text is set before it is known whether the entry opens a submenu. Entries
        // with a submenu therefore carry one too, and the round trip must hold although their
        // command is the submenu's number.
        setFunctionTextOf(tree, node, pick(functionTexts));
        // The depth is tested first, so an entry on the last level uses up no draw for the
        // submenu.
        if (depth + 1 < m_shape.maxDepth && int(m_random.bounded(100)) < m_shape.submenuPercent) {
            const int children = 1 + int(m_random.bounded(m_shape.maxChildren));
            for (int i = 0; i < children; ++i)
                addNode(tree, node, depth + 1);
        }
    }

    // The list must not be empty: the index is drawn from 0 to size - 1.
    QString pick(const QStringList &texts) { return texts[qsizetype(m_random.bounded(int(texts.size())))]; }

    QRandomGenerator m_random;
    Shape m_shape;
    QString m_key;
};

} // namespace

// Lets a Shape travel through a test data column and QFETCH. The macro has to stand outside the
// namespace and after the complete type.
Q_DECLARE_METATYPE(Shape)

class TestTableRecovery : public QObject
{
    Q_OBJECT

private slots:
    void recoveredMenuExportsTheSameBytes_data();
    void recoveredMenuExportsTheSameBytes();
    void recoversTheExportGoldenFiles_data();
    void recoversTheExportGoldenFiles();
    void recoversTheTreeOfDisplayTextsAndRoutines();
    void followsTablesNumberedOtherwise();
    void namesWhatIsLostOnlyWhenSomethingIs_data();
    void namesWhatIsLostOnlyWhenSomethingIs();
    void refusesTablesThatFormNoTree_data();
    void refusesTablesThatFormNoTree();
    void refusesAFileThatWouldNotReadBack_data();
    void refusesAFileThatWouldNotReadBack();
};

// The number beside the shape counts menus that the export accepts, not seeds tried. The deeper or
// wider a shape, the fewer menus it asks for.
void TestTableRecovery::recoveredMenuExportsTheSameBytes_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("menus");
    QTest::newRow("flat") << Shape{"flat", 1, 12, 0} << 40;
    QTest::newRow("small") << Shape{"small", 3, 4, 40} << 200;
    QTest::newRow("deep") << Shape{"deep", 40, 2, 70} << 60;
    QTest::newRow("wide") << Shape{"wide", 3, 20, 25} << 30;
    QTest::newRow("bushy") << Shape{"bushy", 6, 6, 35} << 60;
    // With at most one child and 100 percent, each draw of a count gives 1: a single path of 2000
    // entries. The seeds change only the texts.
    QTest::newRow("one long chain") << Shape{"chain", 2000, 1, 100} << 3;
}

// For every menu the export accepts and whose texts list no 00h, the export of the menu
// rebuilt from its assembler file is the export of the menu, byte for byte.
void TestTableRecovery::recoveredMenuExportsTheSameBytes()
{
    QFETCH(Shape, shape);
    QFETCH(int, menus);
    int exported = 0;
    // The seed moves on after a refused menu too, while exported counts only accepted ones.
    for (quint32 seed = 1; exported < menus; ++seed) {
        // Ends the loop if too few menus are accepted, instead of searching on. For 40 menus the
        // seeds 1 to 159 may be tried; reaching 160 fails the test.
        QVERIFY2(seed < quint32(menus) * 4, "the export refuses most generated menus");
        MenuTree original;
        MenuGenerator(seed, shape).build(original);
        QByteArray originalAsm;
        // A refusal is no failure here: the random texts include some that the export may turn
        // down, and such a menu has no assembler file to recover.
        if (!encodeAsmFile(original, originalAsm).ok())
            continue;
        ++exported;

        DeviceTables tables;
        const Outcome read = readDeviceTables(originalAsm, tables);
        QVERIFY2(read.ok(), qPrintable(read.message()));
        QByteArray menuFile;
        QStringList notes;
        const Outcome recovered = recoverMenuFile(tables, menuFile, notes);
        QVERIFY2(recovered.ok(), qPrintable(recovered.message()));
        // The export's own file holds nothing that the menu file loses.
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(u'\n')));

        MenuTree rebuilt;
        QString lastKey;
        const Outcome decoded = decodeMenuFile(menuFile, rebuilt, lastKey);
        QVERIFY2(decoded.ok(), qPrintable(decoded.message()));
        QByteArray rebuiltAsm;
        QVERIFY(encodeAsmFile(rebuilt, rebuiltAsm).ok());
        // Compared first without a macro, so that the seed and the tree are printed before
        // QCOMPARE leaves the function.
        if (rebuiltAsm != originalAsm) {
            qWarning().noquote() << "seed" << seed << "\n" << TreeText::flatten(original).join(u'\n');
            QCOMPARE(QString::fromLatin1(rebuiltAsm), QString::fromLatin1(originalAsm));
        }
    }
}

void TestTableRecovery::recoversTheExportGoldenFiles_data()
{
    QTest::addColumn<QString>("asmFile");
    const QDir cases(QStringLiteral(EXPORT_TEST_CASES));
    for (const QString &name : GoldenCases::names(cases.path()))
        QTest::newRow(qPrintable(name)) << cases.filePath(name + QStringLiteral("/expected.asm"));
}

// Every assembler file of the export's golden cases comes back as a menu file that exports it.
void TestTableRecovery::recoversTheExportGoldenFiles()
{
    QFETCH(QString, asmFile);
    // The stored file is both the input and the expected result.
    const QByteArray original = TestFiles::readBytes(asmFile);
    DeviceTables tables;
    QVERIFY(readDeviceTables(original, tables).ok());
    QByteArray menuFile;
    QStringList notes;
    QVERIFY(recoverMenuFile(tables, menuFile, notes).ok());
    MenuTree rebuilt;
    QString lastKey;
    QVERIFY(decodeMenuFile(menuFile, rebuilt, lastKey).ok());
    QByteArray exported;
    QVERIFY(encodeAsmFile(rebuilt, exported).ok());
    QCOMPARE(exported, original);
}

// Shows what does not survive the way through the assembler file, which the byte comparison of two
// exports cannot show.
void TestTableRecovery::recoversTheTreeOfDisplayTextsAndRoutines()
{
    MenuTree original;
    // "Start" opens a submenu, so its routine "Lost" has no place in the tables. The annotation
    // ":I" is not part of the display text, the spaces around "MessI" go, and a routine of spaces
    // only comes back empty.
    TreeText::build(original,
                    {QStringLiteral("Start |Lost"), QStringLiteral("  Spannung |MessU"),
                     QStringLiteral("  Strom :I | MessI "), QStringLiteral("  Leer |   "), QStringLiteral("Info")});
    QByteArray asmBytes;
    QVERIFY(encodeAsmFile(original, asmBytes).ok());
    DeviceTables tables;
    QVERIFY(readDeviceTables(asmBytes, tables).ok());
    QByteArray menuFile;
    QStringList notes;
    QVERIFY(recoverMenuFile(tables, menuFile, notes).ok());
    QCOMPARE(menuFile, QByteArray("1-Start|\r\n1.1-Spannung|MessU\r\n1.2-Strom|MessI\r\n1.3-Leer|\r\n2-Info|\r\n"));
}

// A file whose menus are not in the export's order still forms a tree the device can walk.
void TestTableRecovery::followsTablesNumberedOtherwise()
{
    // Menu 0 has three texts of two bytes each with their 00h, hence 06h, and three commands,
    // hence 03h. "A" opens menu 2 and "B" opens menu 1, so the submenus stand in the reverse order
    // of the entries that open them.
    const QByteArray file = "MenueEntrys: DB 06h, 02h, 02h\r\n"
                            "MenueText: DB 'A', 00h, 'B', 00h, 'C', 00h\r\n"
                            " DB 'b', 00h\r\n"
                            " DB 'a', 00h\r\n"
                            "MenueCmdPos: DB 03h, 01h, 01h\r\n"
                            "MenueCmd: DW 0002h, 0001h, RoutineC\r\n"
                            " DW Rb\r\n"
                            " DW Ra\r\n";
    DeviceTables tables;
    QVERIFY(readDeviceTables(file, tables).ok());
    QByteArray menuFile;
    QStringList notes;
    const Outcome recovered = recoverMenuFile(tables, menuFile, notes);
    QVERIFY2(recovered.ok(), qPrintable(recovered.message()));
    // The outline follows the commands, not the position of the menus: "a" from menu 2 comes under
    // "A", although "b" stands before it in the file.
    QCOMPARE(menuFile, QByteArray("1-A|\r\n1.1-a|Ra\r\n2-B|\r\n2.1-b|Rb\r\n3-C|RoutineC\r\n"));
}

void TestTableRecovery::namesWhatIsLostOnlyWhenSomethingIs_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("menuFile");
    QTest::addColumn<QStringList>("notes");

    // Two menus with one entry each. The table of commands is left out, so that each row can
    // append its own spelling of it.
    const QByteArray tables =
        "MenueEntrys: DB 02h, 02h\nMenueText: DB 'A', 00h\n DB 'b', 00h\nMenueCmdPos: DB 01h, 01h\n";
    QTest::newRow("as the export writes it") << tables + "MenueCmd: DW 0001h\n DW Rb\n"
                                             << QByteArray("1-A|\r\n1.1-b|Rb\r\n") << QStringList();
    // Both comments count, the one on its own line and the one behind a command.
    QTest::newRow("comments") << "; Tabellen von Hand\n" + tables + "MenueCmd: DW 0001h ; Untermenü\n DW Rb\n"
                              << QByteArray("1-A|\r\n1.1-b|Rb\r\n")
                              << QStringList{QStringLiteral("2 Kommentare der Assemblerdatei stehen nicht in der "
                                                            "Menüdatei.")};
    // 1 and 0001h open the same menu, so the menu file is unchanged, but the next export will
    // write 0001h. That difference is what the note reports.
    QTest::newRow("submenu written otherwise")
        << tables + "MenueCmd: DW 1\n DW Rb\n"
        << QByteArray("1-A|\r\n1.1-b|Rb\r\n")
        << QStringList{QStringLiteral("1 Untermenünummer schreibt der Export "
                                      "anders, mit demselben Wert (etwa 0003h).")};
    // The white space between DW and the routine is not worth a note.
    QTest::newRow("routine after a tab") << tables + "MenueCmd: DW 0001h\n DW\tRb\n"
                                         << QByteArray("1-A|\r\n1.1-b|Rb\r\n") << QStringList();
}

void TestTableRecovery::namesWhatIsLostOnlyWhenSomethingIs()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, menuFile);
    QFETCH(QStringList, notes);
    DeviceTables tables;
    QVERIFY(readDeviceTables(file, tables).ok());
    QByteArray recovered;
    QStringList said;
    const Outcome outcome = recoverMenuFile(tables, recovered, said);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(recovered, menuFile);
    // The whole list is compared, so a superfluous note fails as much as a missing one.
    QCOMPARE(said, notes);
}

void TestTableRecovery::refusesTablesThatFormNoTree_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // Menu 0 opens menu 1, and menu 1 opens itself; following the commands would not end. Menu 2
    // is opened by none.
    QTest::newRow("menu in its own subtree")
        << QByteArray("MenueEntrys: DB 02h, 02h, 02h\nMenueText: DB 'A', 00h\n DB 'a', 00h\n DB 'b', 00h\n"
                      "MenueCmdPos: DB 01h, 01h, 01h\nMenueCmd: DW 0001h\n DW 0001h\n DW R\n")
        << QStringLiteral("Die Tabellen ergeben keinen Menübaum: ");
    // Menus 1 and 2 open each other, and menu 0 opens neither: each is opened by an entry, so
    // no menu is "never opened", yet the device shows neither.
    QTest::newRow("ring of menus that no shown menu opens")
        << QByteArray("MenueEntrys: DB 02h, 02h, 02h\nMenueText: DB 'A', 00h\n DB 'a', 00h\n DB 'b', 00h\n"
                      "MenueCmdPos: DB 01h, 01h, 01h\nMenueCmd: DW Run\n DW 0002h\n DW 0001h\n")
        << QStringLiteral("Die Tabellen ergeben keinen Menübaum: ");
    // The four bytes hold two texts, "A" and "B", but the menu has only one command.
    QTest::newRow("00h inside a text") << QByteArray("MenueEntrys: DB 04h\nMenueText: DB 'A', 00h, 'B', 00h\n"
                                                     "MenueCmdPos: DB 01h\nMenueCmd: DW R\n")
                                       << QStringLiteral("Zeile 2: Menü 0 hat nicht zu jedem Kommando");
    // The first table has values for two menus, the table of command counts for one.
    QTest::newRow("tables of different sizes") << QByteArray("MenueEntrys: DB 02h, 02h\nMenueText: DB 'A', 00h\n"
                                                             "MenueCmdPos: DB 01h\nMenueCmd: DW R\n")
                                               << QStringLiteral("Die Tabellen beschreiben verschieden viele");
}

void TestTableRecovery::refusesTablesThatFormNoTree()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    DeviceTables tables;
    QVERIFY(readDeviceTables(file, tables).ok());
    QByteArray menuFile;
    QStringList notes;
    const Outcome recovered = recoverMenuFile(tables, menuFile, notes);
    QVERIFY(!recovered.ok());
    // The rows give only the start of the message; the details after it are left open.
    QVERIFY2(recovered.message().startsWith(message), qPrintable(recovered.message()));
    // A refusal must leave no partial menu file behind.
    QVERIFY(menuFile.isEmpty());
}

void TestTableRecovery::refusesAFileThatWouldNotReadBack_data()
{
    QTest::addColumn<QByteArray>("file");
    // Added to the size of the complete file to get the bound: 0 is the exact fit, -1 is one byte
    // too few. An empty message in the next column means that the recovery must succeed.
    QTest::addColumn<int>("boundOffset");
    QTest::addColumn<QString>("message");

    // A chain of 300 menus: the outline numbers of its deepest entries are 600 characters long.
    QByteArray entrys = "MenueEntrys: DB 02h";
    QByteArray text = "MenueText: DB 'A', 00h\n";
    QByteArray cmdPos = "MenueCmdPos: DB 01h";
    QByteArray cmd = "MenueCmd: DW 0001h\n";
    // Menus 1 to 298 each open the next one, and menu 299 ends the chain with a routine. The four
    // tables must grow together, one value for each menu.
    for (int menu = 1; menu < 300; ++menu) {
        entrys += ", 02h";
        text += " DB 'A', 00h\n";
        cmdPos += ", 01h";
        cmd += menu < 299 ? " DW " + submenuCommand(menu + 1).toLatin1() + '\n' : QByteArray(" DW R\n");
    }
    const QByteArray chain = entrys + '\n' + text + cmdPos + '\n' + cmd;
    // The two numbers are filled in by the test, since the size is known only after a first
    // recovery. The bound is far below a mebibyte, which is why the text says 0 MiB.
    const QString tooLarge =
        u"Die Menüdatei wird nicht geschrieben: Sie wäre %1 Bytes groß, größer als 0 MiB (%2 Bytes), "
        u"und ließe sich nicht mehr laden."_qs;
    QTest::newRow("chain at the bound") << chain << 0 << QString();
    QTest::newRow("chain a byte over the bound") << chain << -1 << tooLarge;
    // Windows-1252 bytes that are a UTF-8 sequence: the reader would take the file for UTF-8.
    QTest::newRow("bytes that look like UTF-8")
        << QByteArray("MenueEntrys: DB 06h\nMenueText: DB 'Men\xC3\xBC', 00h\nMenueCmdPos: DB 01h\nMenueCmd: DW R\n")
        << 0
        << u"Eintrag 1 „MenÃ¼“: Der Text enthält „Ã¼“; in der Menüdatei sähe das aus wie UTF-8 und käme beim "
           u"Laden als „ü“ zurück."_qs;
}

// What the recovery writes must load again as the tables say: a file over the reader's bound
// is refused before it is built, and one whose bytes would read as UTF-8 as "speichern"
// refuses it.
void TestTableRecovery::refusesAFileThatWouldNotReadBack()
{
    QFETCH(QByteArray, file);
    QFETCH(int, boundOffset);
    QFETCH(QString, message);
    DeviceTables tables;
    const Outcome read = readDeviceTables(file, tables);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QByteArray unbounded;
    QStringList notes;
    // The first run, with no bound passed, measures the complete file. The row with the UTF-8
    // bytes is refused already here, so there is no size to go by and the usual limit is used for
    // the second run.
    const Outcome whole = recoverMenuFile(tables, unbounded, notes);
    const qint64 bound = whole.ok() ? unbounded.size() + boundOffset : menuFileByteLimit;

    QByteArray menuFile;
    const Outcome recovered = recoverMenuFile(tables, menuFile, notes, bound);

    // Only the message about the size has placeholders. German number format puts dots between the
    // thousands, as the message does.
    const QString expected = !message.contains(u"%1") ? message
                                                      : message.arg(QLocale(QLocale::German).toString(unbounded.size()),
                                                                    QLocale(QLocale::German).toString(bound));
    QCOMPARE(recovered.message(), message.isEmpty() ? QString() : expected);
    if (message.isEmpty()) {
        QCOMPARE(menuFile, unbounded);
        MenuTree rebuilt;
        QString lastKey;
        QVERIFY(decodeMenuFile(menuFile, rebuilt, lastKey).ok());
        // One entry for each of the 300 menus in the chain.
        QCOMPARE(rebuilt.nodeCount(), 300);
    } else {
        QVERIFY(menuFile.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTableRecovery)
#include "tst_tablerecovery.moc"
