#include "tables/asmtablesreader.h"
#include "tables/menuwalk.h"
#include "testfiles.h"

#include <QTest>

using namespace TestFiles;

namespace {

using Key = MenuWalk::Key;

DeviceTables tablesOf(const QByteArray &file)
{
    DeviceTables tables;
    if (!readDeviceTables(file, tables).ok())
        qFatal("unreadable tables");
    return tables;
}

const QByteArray longMenu = "MenueEntrys: DB 2Bh, 05h\n"
                            "MenueText: DB 'Eins', 00h, 'Zwei', 00h, 'Drei ist l', 0E4h, 'nger', 00h, 'Vier', 00h,"
                            " 'F', 0Dh, 0Ah, 'nf', 00h, 'Sechs', 00h\n"
                            " DB 'Tief', 00h\n"
                            "MenueCmdPos: DB 06h, 01h\n"
                            "MenueCmd: DW R1, R2, 0001h, R4, xxxxh, R6\n"
                            " DW RTief\n";

} // namespace

Q_DECLARE_METATYPE(std::vector<MenuWalk::Key>)
Q_DECLARE_METATYPE(DisplaySize)

class TestMenuWalk : public QObject
{
    Q_OBJECT

private slots:
    void showsWhatTheDeviceShows_data();
    void showsWhatTheDeviceShows();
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
    QTest::newRow("start") << worked << DisplaySize{} << std::vector<Key>{}
                           << QStringList{QStringLiteral("Hauptmenü"), border20,
                                          QStringLiteral("> |Start               |"),
                                          QStringLiteral("  |                    |"),
                                          QStringLiteral("  |                    |"),
                                          QStringLiteral("  |                    |"), border20};
    QTest::newRow("routine of an entry")
        << worked << DisplaySize{} << std::vector<Key>{Key::Enter, Key::Enter, Key::Down, Key::Enter}
        << QStringList{QStringLiteral("Menü 2: Start > Messen"), border20, QStringLiteral("  |Spannung            |"),
                       QStringLiteral("> |Strom               |"), QStringLiteral("  |                    |"),
                       QStringLiteral("  |                    |"), border20,
                       QStringLiteral("Enter: springt die Routine MessI an.")};
    QTest::newRow("back to the entry it came from")
        << worked << DisplaySize{16, 2} << std::vector<Key>{Key::Enter, Key::Down, Key::Up, Key::Enter, Key::Back}
        << QStringList{QStringLiteral("Menü 1: Start"), QStringLiteral("  +----------------+"),
                       QStringLiteral("> |Messen          |"), QStringLiteral("  |Info            |"),
                       QStringLiteral("  +----------------+")};
    QTest::newRow("back in the top menu")
        << worked << DisplaySize{8, 1} << std::vector<Key>{Key::Up, Key::Back}
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("> |Start   |"), border8,
                       QStringLiteral("Zurück: schon im Hauptmenü.")};
    QTest::newRow("scrolls and cuts at the width")
        << longMenu << DisplaySize{8, 2} << std::vector<Key>{Key::Down, Key::Down, Key::Down, Key::Down, Key::Enter}
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("  |Vier    |"),
                       QStringLiteral("> |F␍␊nf   |"), border8, QStringLiteral("Enter: keine Routine (xxxxh).")};
    QTest::newRow("cursor stays on the last entry")
        << longMenu << DisplaySize{8, 2} << std::vector<Key>(9, Key::Down)
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("  |F␍␊nf   |"),
                       QStringLiteral("> |Sechs   |"), border8};
    QTest::newRow("text cut in the middle of a byte value")
        << longMenu << DisplaySize{12, 1} << std::vector<Key>{Key::Down, Key::Down}
        << QStringList{QStringLiteral("Hauptmenü"), QStringLiteral("  +------------+"),
                       QStringLiteral("> |Drei ist län|"), QStringLiteral("  +------------+")};
    QTest::newRow("submenu from the tables' offsets")
        << longMenu << DisplaySize{8, 1} << std::vector<Key>{Key::Down, Key::Down, Key::Enter}
        << QStringList{QStringLiteral("Menü 1: Drei ist länger"), border8, QStringLiteral("> |Tief    |"), border8};
    // A text length one too small sends the device into the middle of a text.
    QTest::newRow("wrong text length")
        << QByteArray("MenueEntrys: DB 05h, 03h\nMenueText: DB 'Start', 00h\n DB 'Ab', 00h\n"
                      "MenueCmdPos: DB 01h, 01h\nMenueCmd: DW 0001h\n DW R\n")
        << DisplaySize{8, 1} << std::vector<Key>{Key::Enter}
        << QStringList{QStringLiteral("Menü 1: Start"), border8, QStringLiteral("> |        |"), border8};
    QTest::newRow("texts beyond the table")
        << QByteArray("MenueEntrys: DB 02h\nMenueText: DB 'A', 00h\nMenueCmdPos: DB 02h\nMenueCmd: DW R, S\n")
        << DisplaySize{8, 2} << std::vector<Key>{}
        << QStringList{QStringLiteral("Hauptmenü"), border8, QStringLiteral("> |A       |"),
                       QStringLiteral("  |        |"), border8,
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
    QCOMPARE(walk.screen(), screen);
}

QTEST_GUILESS_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
