#include "asmexport.h"
#include "bytelist.h"
#include "displaycharset.h"
#include "goldencases.h"
#include "menutree.h"
#include "testfiles.h"
#include "treetext.h"

#include <QTest>

// The display's character sets: the ROM tables against the data sheet's codes, display texts
// written in a ROM's codes, and the export for each character set against its golden file.
class TestDisplayCharset : public QObject
{
    Q_OBJECT

private slots:
    void romsShowTheDataSheetsCharacters_data();
    void romsShowTheDataSheetsCharacters();
    void codesOfCharacters_data();
    void codesOfCharacters();
    void displayTextsInCodes_data();
    void displayTextsInCodes();
    void exportsGoldenCases_data();
    void exportsGoldenCases();
    void exportNamesTheCharacterTheDisplayLacks();
};

void TestDisplayCharset::romsShowTheDataSheetsCharacters_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");

    QTest::newRow("A00 E1h") << "a00" << 0xE1 << u"ä"_qs;
    QTest::newRow("A00 EFh") << "a00" << 0xEF << u"ö"_qs;
    QTest::newRow("A00 F5h") << "a00" << 0xF5 << u"ü"_qs;
    QTest::newRow("A00 E2h") << "a00" << 0xE2 << u"β"_qs;
    QTest::newRow("A00 DFh") << "a00" << 0xDF << u"°"_qs;
    QTest::newRow("A00 5Ch") << "a00" << 0x5C << u"¥"_qs;
    QTest::newRow("A00 E4h, the byte of ä in Windows-1252") << "a00" << 0xE4 << u"μ"_qs;
    QTest::newRow("A00 B1h") << "a00" << 0xB1 << u"ｱ"_qs;
    QTest::newRow("A00 7Eh") << "a00" << 0x7E << u"→"_qs;
    QTest::newRow("A00 41h") << "a00" << 0x41 << u"A"_qs;
    QTest::newRow("A00 80h, no character") << "a00" << 0x80 << u" "_qs;
    QTest::newRow("A02 E4h") << "a02" << 0xE4 << u"ä"_qs;
    QTest::newRow("A02 D6h") << "a02" << 0xD6 << u"Ö"_qs;
    QTest::newRow("A02 DFh") << "a02" << 0xDF << u"ß"_qs;
    QTest::newRow("A02 B0h") << "a02" << 0xB0 << u"°"_qs;
    QTest::newRow("A02 5Ch") << "a02" << 0x5C << u"\\"_qs;
    QTest::newRow("A02 80h") << "a02" << 0x80 << u"Б"_qs;
    QTest::newRow("A02 7Fh") << "a02" << 0x7F << u"⌂"_qs;
    QTest::newRow("A02 1Ah") << "a02" << 0x1A << u"→"_qs;
    QTest::newRow("A02 1Bh") << "a02" << 0x1B << u"←"_qs;
    QTest::newRow("A02 8Eh") << "a02" << 0x8E << u"Ы"_qs;
    QTest::newRow("A02 99h, code page 437's Θ") << "a02" << 0x99 << u"Θ"_qs;
    QTest::newRow("A02 AFh") << "a02" << 0xAF << u"‘"_qs;
    QTest::newRow("A02 D8h, Φ for Ø") << "a02" << 0xD8 << u"Φ"_qs;
    QTest::newRow("A02 F8h") << "a02" << 0xF8 << u"ø"_qs;
    QTest::newRow("1252 E4h") << "1252" << 0xE4 << u"ä"_qs;
    QTest::newRow("1252 80h") << "1252" << 0x80 << u"€"_qs;
}

void TestDisplayCharset::romsShowTheDataSheetsCharacters()
{
    QFETCH(QString, charset);
    QFETCH(int, code);
    QFETCH(QString, shown);
    const std::optional<DisplayCharset> set = DisplayCharsets::fromName(charset);
    QVERIFY(set);
    QCOMPARE(QString(DisplayCharsets::shown(*set, quint8(code))), shown);
}

void TestDisplayCharset::codesOfCharacters_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("exact");

    QTest::newRow("A00 ä") << "a00" << u"ä"_qs << 0xE1 << true;
    QTest::newRow("A00 ß shows as β") << "a00" << u"ß"_qs << 0xE2 << false;
    QTest::newRow("A00 µ shows as μ") << "a00" << u"µ"_qs << 0xE4 << false;
    QTest::newRow("A00 p stays ASCII") << "a00" << u"p"_qs << 0x70 << true;
    QTest::newRow("A00 has no Ä") << "a00" << u"Ä"_qs << -1 << true;
    QTest::newRow("A00 has no backslash") << "a00" << u"\\"_qs << -1 << true;
    QTest::newRow("A02 Ä") << "a02" << u"Ä"_qs << 0xC4 << true;
    QTest::newRow("A02 has no €") << "a02" << u"€"_qs << -1 << true;
    QTest::newRow("A02 has no acute accent") << "a02" << u"´"_qs << -1 << true;
    QTest::newRow("1252 €") << "1252" << u"€"_qs << 0x80 << true;
    QTest::newRow("1252 has no β") << "1252" << u"β"_qs << -1 << true;
}

void TestDisplayCharset::codesOfCharacters()
{
    QFETCH(QString, charset);
    QFETCH(QString, character);
    QFETCH(int, code);
    QFETCH(bool, exact);
    const DisplayCharsets::Code found = DisplayCharsets::codeOf(*DisplayCharsets::fromName(charset), character[0]);
    QCOMPARE(found.code, code);
    if (code >= 0)
        QCOMPARE(found.exact, exact);
}

void TestDisplayCharset::displayTextsInCodes_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("inCodes");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("missingAt");

    QTest::newRow("plain ASCII") << "a00"
                                 << "Start"
                                 << "Start" << QByteArray("Start") << 0;
    QTest::newRow("an umlaut inside") << "a00" << u"Größe"_qs << u"Gr', 0EFh, 0E2h, 'e"_qs
                                      << QByteArray("Gr\xEF\xE2"
                                                    "e")
                                      << 0;
    QTest::newRow("a code first and last") << "a00" << u"ü1ä"_qs << u"', 0F5h, '1', 0E1h, '"_qs
                                           << QByteArray("\xF5"
                                                         "1\xE1")
                                           << 0;
    QTest::newRow("byte values stay") << "a00" << u"ä', 0Dh, 'x"_qs << u"', 0E1h, 0Dh, 'x"_qs << QByteArray("\xE1\rx")
                                      << 0;
    QTest::newRow("A02 keeps Latin-1") << "a02" << u"Größe"_qs << u"Gr', 0F6h, 0DFh, 'e"_qs
                                       << QByteArray("Gr\xF6\xDF"
                                                     "e")
                                       << 0;
    QTest::newRow("a character the display lacks") << "a00" << u"AÄB"_qs << "" << QByteArray() << 2;
    QTest::newRow("an open quote stays as written") << "a00" << u"Don't ä"_qs << u"Don't ä"_qs << QByteArray() << 0;
    QTest::newRow("Windows-1252 leaves the text") << "1252" << u"Größe"_qs << u"Größe"_qs
                                                  << QByteArray("Gr\xF6\xDF"
                                                                "e")
                                                  << 0;
}

void TestDisplayCharset::displayTextsInCodes()
{
    QFETCH(QString, charset);
    QFETCH(QString, display);
    QFETCH(QString, inCodes);
    QFETCH(QByteArray, bytes);
    QFETCH(int, missingAt);
    const DisplayCharsets::Transcoded transcoded = DisplayCharsets::transcodeDisplayText(
        display, *DisplayCharsets::fromName(charset));
    QCOMPARE(transcoded.position, qsizetype(missingAt));
    if (missingAt > 0) {
        QCOMPARE(transcoded.missing, display[missingAt - 1]);
        return;
    }
    QCOMPARE(transcoded.text, inCodes);
    if (!bytes.isEmpty())
        QCOMPARE(displayTextBytes(transcoded.text).bytes, bytes);
}

void TestDisplayCharset::exportsGoldenCases_data()
{
    QTest::addColumn<QString>("charset");
    for (const QString &name : GoldenCases::names(QStringLiteral(CHARSET_TEST_CASES)))
        QTest::newRow(qPrintable(name)) << name;
}

// The same tree for each character set; Windows-1252 gives the bytes of the plain export.
void TestDisplayCharset::exportsGoldenCases()
{
    QFETCH(QString, charset);
    const QString directory = QStringLiteral(CHARSET_TEST_CASES "/") + charset;
    MenuTree tree;
    TreeText::build(tree, TestFiles::readLines(directory + QStringLiteral("/tree.txt")));
    QByteArray bytes;
    const Outcome exported = encodeAsmFile(tree, bytes, nullptr, *DisplayCharsets::fromName(charset));
    QVERIFY2(exported, qPrintable(exported.message()));
    QCOMPARE(bytes, TestFiles::readBytes(directory + QStringLiteral("/expected.asm")));
    if (charset == u"1252") {
        QByteArray plain;
        QVERIFY(encodeAsmFile(tree, plain));
        QCOMPARE(bytes, plain);
    }
}

void TestDisplayCharset::exportNamesTheCharacterTheDisplayLacks()
{
    MenuTree tree;
    TreeText::build(tree, {u"Start |Go"_qs, u"Übersicht |Show"_qs});
    QByteArray bytes;
    const Outcome exported = encodeAsmFile(tree, bytes, nullptr, DisplayCharset::Hd44780A00);
    QVERIFY(!exported);
    QCOMPARE(exported.message(),
             u"Der Text des Eintrags „Übersicht“ enthält bei Zeichen 1 „Ü“, das die Anzeige HD44780 A00 nicht hat."_qs);
    QVERIFY(encodeAsmFile(tree, bytes, nullptr, DisplayCharset::Hd44780A02));
}

QTEST_GUILESS_MAIN(TestDisplayCharset)
#include "tst_displaycharset.moc"
