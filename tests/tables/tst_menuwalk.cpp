/*
 * Presses keys on a MenuWalk and compares the screen it draws as text lines. The walk runs over
 * two sources, the device tables read from an assembler file and a menu tree by way of TreeMenus.
 * First the tables' screens are checked against literal ones, then a tree is exported, read back
 * and walked in step with the tree itself. Last, a jump to an entry is compared with the keys that
 * lead there.
 */
#include "asmexport.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "menuwalk.h"
#include "treemenus.h"
#include "testfiles.h"
#include "treetext.h"

#include <QRegularExpression>

#include <QTest>

using namespace TestFiles;

namespace {

using Key = MenuWalk::Key;

// Ends the whole run on unreadable tables, since it returns a value and cannot fail a single test.
// Operand faults do not count as unreadable.
DeviceTables tablesOf(const QByteArray &file)
{
    DeviceTables tables;
    if (!readDeviceTables(file, tables).ok())
        qFatal("unreadable tables");
    return tables;
}

// The top menu's length 2Bh is 5 + 5 + 16 + 5 + 6 + 6 = 43, with each listed byte and ending zero
// counted. Its six commands come first, so RTief is command 6, the first of menu 1, which the
// 0001h of the third entry leads to.
const QByteArray longMenu = "MenueEntrys: DB 2Bh, 05h\n"
                            "MenueText: DB 'Eins', 00h, 'Zwei', 00h, 'Drei ist l', 0E4h, 'nger', 00h, 'Vier', 00h,"
                            " 'F', 0Dh, 0Ah, 'nf', 00h, 'Sechs', 00h\n"
                            " DB 'Tief', 00h\n"
                            "MenueCmdPos: DB 06h, 01h\n"
                            "MenueCmd: DW R1, R2, 0001h, R4, xxxxh, R6\n"
                            " DW RTief\n";

// The tables walk names a submenu by its number, which the tree knows only once it is
// exported; the rest of a screen is the same.
QStringList withoutMenuNumber(QStringList screen)
{
    // "Menü 2: Start > Messen" becomes "Menü: Start > Messen". The title "Hauptmenü" does not
    // match and stays, so both sources must agree on it as it is.
    if (!screen.isEmpty())
        screen.first().replace(QRegularExpression(QStringLiteral("^Menü \\d+: ")), QStringLiteral("Menü: "));
    return screen;
}

// The blanks around MessI and the ":I" are there on purpose: the export and the walk over the tree
// must treat them alike.
const QStringList workedTree = {
    u"Start"_qs, u"  Messen"_qs, u"    Spannung |MessU"_qs, u"    Strom :I | MessI "_qs, u"  Info"_qs,
};

// Texts that close their quote to list bytes, an annotation, umlauts, a long menu that
// scrolls, routines with blanks, and a submenu deep in a long menu.
const QStringList longTree = {
    u"Eins |R1"_qs,
    u"Zwei :Anmerkung |  R2  "_qs,
    u"Drei ist länger als die Anzeige"_qs,
    u"  Tief |RTief"_qs,
    u"  Tiefer"_qs,
    u"    Am tiefsten |Unten"_qs,
    u"Vier |R4"_qs,
    u"F', 0Dh, 0Ah, 'nf |"_qs,
    u"Sechs |\t"_qs,
    u"Größe ändern |Gr"_qs,
    u"Ein', 27h, 'Aus |E"_qs,
};

} // namespace

// The test tables have columns of these two types, which are registered as meta types for that.
// The macro has to stand outside any namespace and before the columns are added.
Q_DECLARE_METATYPE(std::vector<MenuWalk::Key>)
Q_DECLARE_METATYPE(DisplaySize)

class TestMenuWalk : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatTheDeviceShows_data();
    void showsWhatTheDeviceShows();
    void treeShowsWhatItsExportShows_data();
    void treeShowsWhatItsExportShows();
    void showsTheWayToAnEntry_data();
    void showsTheWayToAnEntry();
};

void TestMenuWalk::showsWhatTheDeviceShows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<DisplaySize>("size");
    QTest::addColumn<std::vector<Key>>("keys");
    QTest::addColumn<QStringList>("screen");

    const QByteArray worked = readBytes(QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm"));
    const QString border20 = QStringLiteral("  +--------------------+");
    const QString border8 = QStringLiteral("  +--------+");
    // A default DisplaySize is 20 characters wide with 4 rows, and rows without an entry are drawn
    // blank.
    QTest::newRow("start") << worked << DisplaySize{} << std::vector<Key>{}
                           << QStringList{QStringLiteral("Hauptmenü"),
                                          border20,
                                          QStringLiteral("> |Start               |"),
                                          QStringLiteral("  |                    |"),
                                          QStringLiteral("  |                    |"),
                                          QStringLiteral("  |                    |"),
                                          border20};
    // Enter opens menu 1 and Enter on Messen menu 2; Down moves to Strom. The last Enter meets a
    // routine and not a menu number, so the menu stays and a line under the frame names the
    // routine.
    QTest::newRow("routine of an entry") << worked << DisplaySize{}
                                         << std::vector<Key>{Key::Enter, Key::Enter, Key::Down, Key::Enter}
                                         << QStringList{QStringLiteral("Menü 2: Start > Messen"),
                                                        border20,
                                                        QStringLiteral("  |Spannung            |"),
                                                        QStringLiteral("> |Strom               |"),
                                                        QStringLiteral("  |                    |"),
                                                        QStringLiteral("  |                    |"),
                                                        border20,
                                                        QStringLiteral("Enter: springt die Routine MessI an.")};
    // Down and Up leave the cursor on Messen before Enter opens its submenu; Back must then return
    // to Messen in menu 1.
    QTest::newRow("back to the entry it came from")
        << worked << DisplaySize{16, 2} << std::vector<Key>{Key::Enter, Key::Down, Key::Up, Key::Enter, Key::Back}
        << QStringList{QStringLiteral("Menü 1: Start"), QStringLiteral("  +----------------+"),
                       QStringLiteral("> |Messen          |"), QStringLiteral("  |Info            |"),
                       QStringLiteral("  +----------------+")};
    // Up on the first entry and Back in the top menu both leave the place unchanged, but Back adds
    // a line that says so.
    QTest::newRow("back in the top menu")
        << worked << DisplaySize{8, 1} << std::vector<Key>{Key::Up, Key::Back}
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("> |Start   |"), border8,
                       QStringLiteral("Zurück: schon im Hauptmenü.")};
    // Four times Down reaches the fifth entry, and a display of two rows shows entries four and
    // five. CR and LF are drawn as one sign each, so they fill one column like a letter. Enter
    // finds xxxxh and reports that there is no routine.
    QTest::newRow("scrolls and cuts at the width")
        << longMenu << DisplaySize{8, 2} << std::vector<Key>{Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter}
        << QStringList{QStringLiteral("Hauptmenü"),    border8, QStringLiteral("  |Vier    |"),
                       QStringLiteral("> |F␍␊nf   |"), border8, QStringLiteral("Enter: keine Routine (xxxxh).")};
    // Five of the nine keys reach the last of the six entries. The other four must neither wrap to
    // the first entry nor scroll on.
    QTest::newRow("cursor stays on the last entry")
        << longMenu << DisplaySize{8, 2} << std::vector<Key>(9, Key::Down)
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("  |F␍␊nf   |"),
                       QStringLiteral("> |Sechs   |"), border8};
    // The twelve columns end after "län": the ä, listed as 0E4h in the file, counts as one column
    // and not as the letters of its notation.
    QTest::newRow("text cut in the middle of a byte value")
        << longMenu << DisplaySize{12, 1} << std::vector<Key>{Key::Down, Key::Down}
        << QStringList{QStringLiteral("Hauptmenü"), QStringLiteral("  +------------+"),
                       QStringLiteral("> |Drei ist län|"), QStringLiteral("  +------------+")};
    // Menu 1's text starts at offset 2Bh and its commands at 6, the sums over the menu before it.
    // The title shows the whole text of the entry it came from, though the frame is only 8 wide.
    QTest::newRow("submenu from the tables' offsets")
        << longMenu << DisplaySize{8, 1} << std::vector<Key>{Key::Down, Key::Down, Key::Enter}
        << QStringList{QStringLiteral("Menü 1: Drei ist länger"), border8, QStringLiteral("> |Tief    |"), border8};
    // A text length one too small sends the device into the middle of a text.
    QTest::newRow("wrong text length") << QByteArray(
        "MenueEntrys: DB 05h, 03h\nMenueText: DB 'Start', 00h\n DB 'Ab', 00h\n"
        "MenueCmdPos: DB 01h, 01h\nMenueCmd: DW 0001h\n DW R\n")
                                       << DisplaySize{8, 1} << std::vector<Key>{Key::Enter}
                                       << QStringList{QStringLiteral("Menü 1: Start"), border8,
                                                      QStringLiteral("> |        |"), border8};
    // The menu has two commands but text for one entry. The second row is left blank and the
    // message counts entries from 1; the walk must not read past the end of the table.
    QTest::newRow("texts beyond the table")
        << QByteArray("MenueEntrys: DB 02h\nMenueText: DB 'A', 00h\nMenueCmdPos: DB 02h\nMenueCmd: DW R, S\n")
        << DisplaySize{8, 2} << std::vector<Key>{}
        << QStringList{QStringLiteral("Hauptmenü"),
                       border8,
                       QStringLiteral("> |A       |"),
                       QStringLiteral("  |        |"),
                       border8,
                       QStringLiteral("Der Text von Menüpunkt 2 liegt hinter dem Ende von MenueText.")};
}

void TestMenuWalk::showsWhatTheDeviceShows()
{
    QFETCH(QByteArray, file);
    QFETCH(DisplaySize, size);
    QFETCH(std::vector<Key>, keys);
    QFETCH(QStringList, screen);
    const DeviceTables tables = tablesOf(file);
    MenuWalk walk(tables, size);
    for (const Key key : keys)
        walk.press(key);
    // Only the screen after the last key is compared, so a message an earlier key brought up is
    // not seen here.
    QCOMPARE(walk.screen(), screen);
}

void TestMenuWalk::treeShowsWhatItsExportShows_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<DisplaySize>("size");
    QTest::addColumn<std::vector<Key>>("keys");

    // Enter meets all three kinds of entry: Start and Messen open a submenu, Info has no routine,
    // and Strom has one. Two times Back then leads to the top menu, where Up has nowhere to go.
    QTest::newRow("worked example") << workedTree << DisplaySize{}
                                    << std::vector<Key>{Key::Enter, Key::Down,  Key::Enter, Key::Up,   Key::Enter,
                                                        Key::Down,  Key::Enter, Key::Back,  Key::Back, Key::Up};
    // The top level has eight entries. Seven of the eleven Downs reach the last and four push
    // against the end; seven of the eight Ups return to the first and one pushes against the
    // start.
    QTest::newRow("scrolling down and up")
        << longTree << DisplaySize{8, 2}
        << std::vector<Key>{Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down,
                            Key::Down, Key::Down, Key::Down, Key::Down, Key::Up,   Key::Up,   Key::Up,
                            Key::Up,   Key::Up,   Key::Up,   Key::Up,   Key::Up};
    // Enter is pressed on Zwei, whose routine has blanks around it, on Sechs, whose function text
    // is a tab, on Größe and on Ein. The last two Downs find the cursor at the end already.
    QTest::newRow("byte lists, blanks and umlauts")
        << longTree << DisplaySize{16, 4}
        << std::vector<Key>{Key::Down,  Key::Enter, Key::Down,  Key::Down, Key::Down,  Key::Down, Key::Enter, Key::Down,
                            Key::Enter, Key::Down,  Key::Enter, Key::Down, Key::Enter, Key::Down, Key::Enter};
    // Goes through Drei and Tiefer to the routine of "Am tiefsten" and back; the third Back comes
    // when the top menu is already shown. At 40 columns the long text of Drei fits uncut.
    QTest::newRow("into a submenu scrolled away and back")
        << longTree << DisplaySize{40, 2} << std::vector<Key>{Key::Down,  Key::Down, Key::Enter, Key::Down, Key::Enter,
                                                              Key::Enter, Key::Back, Key::Back,  Key::Back, Key::Down};
    QTest::newRow("one row") << longTree << DisplaySize{4, 1}
                             << std::vector<Key>{Key::Down, Key::Down, Key::Enter, Key::Enter, Key::Back};
}

// One walk, two sources: the tree read where it stands, and the tables its export writes.
void TestMenuWalk::treeShowsWhatItsExportShows()
{
    QFETCH(QStringList, tree);
    QFETCH(DisplaySize, size);
    QFETCH(std::vector<Key>, keys);
    MenuTree menu;
    TreeText::build(menu, tree);
    QByteArray file;
    // The export has to succeed before there is anything to compare: its bytes are read back as
    // tables, so a fault in the writer, the reader or either walk shows as a difference.
    QVERIFY(encodeAsmFile(menu, file).ok());
    const DeviceTables tables = tablesOf(file);

    MenuWalk fromTables(tables, size);
    const TreeMenus menus(menu);
    MenuWalk fromTree(menus, size);
    // Compared before the first key and again after every key, so a difference is found at the key
    // that causes it, even if later keys would hide it.
    QCOMPARE(fromTree.screen(), withoutMenuNumber(fromTables.screen()));
    for (const Key key : keys) {
        fromTables.press(key);
        fromTree.press(key);
        QCOMPARE(fromTree.screen(), withoutMenuNumber(fromTables.screen()));
    }
}

void TestMenuWalk::showsTheWayToAnEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<std::vector<Key>>("keysBefore");
    QTest::addColumn<std::vector<Key>>("keysThere");

    // The keys that lead to the entry on the device, and keys from there: what the way shows
    // must be what the keys show, Back included.
    QTest::newRow("top level, scrolled") << u"Sechs"_qs << std::vector<Key>{} << std::vector<Key>(5, Key::Down);
    QTest::newRow("deep") << u"Am tiefsten"_qs << std::vector<Key>{}
                          << std::vector<Key>{Key::Down, Key::Down, Key::Enter, Key::Down, Key::Enter};
    // Eight Downs put the cursor on the last of the eight entries, the eighth without effect; four
    // Ups from there reach Vier, the fourth. The jump starts from the same scrolled display, so it
    // must not begin at the top of the menu again.
    QTest::newRow("up in the menu shown, which keeps its scrolling")
        << u"Vier"_qs << std::vector<Key>(8, Key::Down) << std::vector<Key>{Key::Up, Key::Up, Key::Up, Key::Up};
    // Seven Downs and five Ups leave the cursor on the third entry, Drei, and Enter opens its
    // submenu. The jump then goes to an entry one level up, where the scrolling from before must
    // still count.
    QTest::newRow("back to a level scrolled before")
        << u"Drei"_qs << std::vector<Key>{Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down,
                                          Key::Up,   Key::Up,   Key::Up,   Key::Up,   Key::Up,   Key::Enter}
        << std::vector<Key>{Key::Back};
}

void TestMenuWalk::showsTheWayToAnEntry()
{
    QFETCH(QString, entry);
    QFETCH(std::vector<Key>, keysBefore);
    QFETCH(std::vector<Key>, keysThere);
    MenuTree menu;
    TreeText::build(menu, longTree);
    const TreeMenus menus(menu);
    // Two rows for a top level of eight entries, so that scrolling matters and a wrong first row
    // shows in the screen.
    const DisplaySize size{8, 2};
    MenuWalk byKeys(menus, size);
    MenuWalk byWay(menus, size);
    // Both walks get these keys, so that the jump and the keys start from the same menu, cursor
    // and scrolling.
    for (const Key key : keysBefore) {
        byKeys.press(key);
        byWay.press(key);
    }
    for (const Key key : keysThere)
        byKeys.press(key);
    const MenuNode *node = nullptr;
    // The start of the text is enough to name a node: "Drei" finds "Drei ist länger als die
    // Anzeige". With several matches the last in the tree's order would win, so a new row needs a
    // beginning that only one node has.
    menu.forEachNode([&](MenuNode *n) {
        if (n->text().startsWith(entry))
            node = n;
    });
    QVERIFY(node);
    byWay.show(TreeMenus::wayTo(node));
    QCOMPARE(byWay.screen(), byKeys.screen());
    // Equal screens could still hide a wrong place, such as an entry with the same text elsewhere,
    // so the menu and cursor are turned back into a node as well.
    QCOMPARE(menus.nodeAt(byWay.currentMenu(), byWay.cursor()), node);
    // The deepest entry lies two menus below the top, so three times Back passes each level above
    // it and ends with a Back in the top menu. This shows that the jump also left the right cursor
    // and scrolling in the menus on its way.
    for (int back = 0; back < 3; ++back) {
        byKeys.press(Key::Back);
        byWay.press(Key::Back);
        QCOMPARE(byWay.screen(), byKeys.screen());
    }
}

QTEST_GUILESS_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
