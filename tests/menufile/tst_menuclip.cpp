#include "menuclip.h"
#include "menufile.h"
#include "menutree.h"
#include "treetext.h"
#include "windows1252.h"

#include <QTest>

using Place = MenuTree::Place;

namespace {

// Keys .1, .2, ... for the nodes of a paste.
struct KeySource
{
    int next = 1;
    QString operator()() { return u'.' + QString::number(next++); }
};

// The entries as a tree in the tests' compact notation.
QStringList linesOf(const MenuOutline &outline)
{
    MenuTree tree;
    if (!outline.isEmpty() && !tree.insertOutline(outline, nullptr, Place::LastChild, KeySource{}))
        return {u"(ill-formed)"_qs};
    return TreeText::flatten(tree);
}

const QStringList sample{
    u"Start |"_qs,           u"  Info |ShowInfo"_qs,
    u"  Einstellungen |"_qs, u"    Kontrast |SetContrast"_qs,
    u"    Lüfter |Fan"_qs,   u"  Licht ein-aus |Toggle|Light"_qs,
    u"Ende |PowerOff"_qs,
};

} // namespace

class TestMenuClip : public QObject
{
    Q_OBJECT

private slots:
    void plainTextIsTheMenuFilesLineForm();
    void plainTextNumbersTheCopiedEntriesFromOne();
    void bothFormsReadBackWhatWasCopied_data();
    void bothFormsReadBackWhatWasCopied();
    void readsPastedText_data();
    void readsPastedText();
    void aListOfLinesBecomesOneEntryALine();
    void refusesWhatCannotBeStored_data();
    void refusesWhatCannotBeStored();
    void hostileTexts_data();
    void hostileTexts();
    void refusesWhatIsNoPrivateForm_data();
    void refusesWhatIsNoPrivateForm();
    void aCopyTooDeepForTextIsRefused();
};

// The plain text of a whole tree is the menu file the writer writes, with LF for CR LF.
void TestMenuClip::plainTextIsTheMenuFilesLineForm()
{
    MenuTree tree;
    TreeText::build(tree, sample);
    for (int i = 0; i < 11; ++i)
        QVERIFY(tree.addChild(u".3"_qs, u".x"_qs + QString::number(i), u"Stufe"_qs));
    QByteArray file;
    QVERIFY(encodeMenuFile(tree, file));
    QString text;
    QVERIFY(MenuClip::plainText(MenuOutline::of(tree.first(), tree.topLevelCount()), text));
    QCOMPARE(text, Windows1252::decode(file).replace(u"\r\n"_qs, u"\n"_qs));
    QVERIFY(text.contains(u"\n1.2.13-Stufe|\n"_qs));
}

void TestMenuClip::plainTextNumbersTheCopiedEntriesFromOne()
{
    MenuTree tree;
    TreeText::build(tree, sample);
    QString text;
    QVERIFY(MenuClip::plainText(MenuOutline::of(tree.find(u".3"_qs), 2), text));
    QCOMPARE(text, u"1-Einstellungen|\n1.1-Kontrast|SetContrast\n1.2-Lüfter|Fan\n2-Licht ein-aus|Toggle|Light\n"_qs);
    QVERIFY(MenuClip::plainText(MenuOutline{}, text));
    QCOMPARE(text, QString());
}

void TestMenuClip::bothFormsReadBackWhatWasCopied_data()
{
    QTest::addColumn<QStringList>("tree");

    QTest::newRow("a menu") << sample;
    QTest::newRow("texts the private form escapes")
        << QStringList{u"a\\7C b |x|y\\z"_qs, u"  \\ |\\\\"_qs, u"  tab\there | \tSpaces around\t "_qs};
    QTest::newRow("several top-level heads") << QStringList{u"A |"_qs, u"B |b"_qs, u"  B1 |"_qs, u"C |"_qs};
}

void TestMenuClip::bothFormsReadBackWhatWasCopied()
{
    QFETCH(QStringList, tree);

    MenuTree source;
    TreeText::build(source, tree);
    const MenuOutline copied = MenuOutline::of(source.first(), source.topLevelCount());
    const QStringList expected = TreeText::flatten(source);

    MenuOutline fromPrivate;
    QVERIFY(MenuClip::readPrivateForm(MenuClip::privateForm(copied), fromPrivate));
    QCOMPARE(linesOf(fromPrivate), expected);

    QString text;
    QVERIFY(MenuClip::plainText(copied, text));
    MenuOutline fromText;
    const Outcome read = MenuClip::readPastedText(text, fromText);
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(linesOf(fromText), expected);
}

void TestMenuClip::readsPastedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("line form with CR LF") << u"1-Start|\r\n1.1-Info|ShowInfo\r\n2-Ende|Off\r\n"_qs
                                          << QStringList{u"Start |"_qs, u"  Info |ShowInfo"_qs, u"Ende |Off"_qs};
    QTest::newRow("lines from the middle of a menu file")
        << u"1.2-Licht|\n1.2.1-Ein|On\n1.2.2-Aus|Off\n1.3-Ton|Beep\n"_qs
        << QStringList{u"Licht |"_qs, u"  Ein |On"_qs, u"  Aus |Off"_qs, u"Ton |Beep"_qs};
    QTest::newRow("line form with a line without bar and a blank line")
        << u"1-A|a\n\n1.1-B\n   \n2-C|\n"_qs << QStringList{u"A |a"_qs, u"  B |"_qs, u"C |"_qs};
    QTest::newRow("line form climbing several levels")
        << u"1-A|\n1.1-B|\n1.1.1-C|\n2-D|"_qs << QStringList{u"A |"_qs, u"  B |"_qs, u"    C |"_qs, u"D |"_qs};
    QTest::newRow("a plain list") << u"Spannung\nStrom\n\nLeistung\n"_qs
                                  << QStringList{u"Spannung |"_qs, u"Strom |"_qs, u"Leistung |"_qs};
    QTest::newRow("indented by tabs") << u"A\n\tA1\n\t\tA11\n\tA2\nB\n"_qs
                                      << QStringList{u"A |"_qs, u"  A1 |"_qs, u"    A11 |"_qs, u"  A2 |"_qs, u"B |"_qs};
    QTest::newRow("indented by four spaces, back two levels at once")
        << u"A\n    A1\n        A11\nB\n    B1"_qs
        << QStringList{u"A |"_qs, u"  A1 |"_qs, u"    A11 |"_qs, u"B |"_qs, u"  B1 |"_qs};
    QTest::newRow("the whole text indented")
        << u"  A\n    A1\n  B\n"_qs << QStringList{u"A |"_qs, u"  A1 |"_qs, u"B |"_qs};
    QTest::newRow("spaces around the texts and a function")
        << u"Kontrast  |  SetContrast  \nLicht\t\n"_qs << QStringList{u"Kontrast |SetContrast"_qs, u"Licht |"_qs};
    QTest::newRow("lone CR and LF alone")
        << u"A\rB\r\rC\nD"_qs << QStringList{u"A |"_qs, u"B |"_qs, u"C |"_qs, u"D |"_qs};
    QTest::newRow("a dash after a number but no bar is plain text")
        << u"1-Wire Bus\n2-Draht"_qs << QStringList{u"1-Wire Bus |"_qs, u"2-Draht |"_qs};
    QTest::newRow("characters of Windows-1252 beyond ASCII")
        << u"Größe €\n\tÄnderung|Ändern"_qs << QStringList{u"Größe € |"_qs, u"  Änderung |Ändern"_qs};
    QTest::newRow("a byte-order mark in front") << u"\uFEFF1-A|a\n1.1-B|\n"_qs << QStringList{u"A |a"_qs, u"  B |"_qs};
    QTest::newRow("nothing but blank lines") << u"\n  \n\t\n"_qs << QStringList{};
}

void TestMenuClip::readsPastedText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    MenuOutline outline;
    const Outcome read = MenuClip::readPastedText(text, outline);
    QVERIFY2(read, qPrintable(read.message()));
    QVERIFY(outline.isWellFormed());
    QCOMPARE(linesOf(outline), expected);
}

// A list copied from a data sheet, one name a line.
void TestMenuClip::aListOfLinesBecomesOneEntryALine()
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("Register %1 (0x%2)\r\n").arg(i).arg(i, 2, 16, QChar(u'0'));
    MenuOutline outline;
    QVERIFY(MenuClip::readPastedText(text, outline));
    QCOMPARE(outline.size(), 200);
    QCOMPARE(outline.headCount(), 200);
    QCOMPARE(outline.entries[199].text, u"Register 200 (0xc8)"_qs);
    QCOMPARE(outline.entries[0].tag, u"|"_qs);
}

void TestMenuClip::refusesWhatCannotBeStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString nothing = u" Nichts wurde eingefügt."_qs;
    QTest::newRow("a character outside Windows-1252")
        << u"A\nWłącznik\nC"_qs
        << u"Zeile 2 des eingefügten Textes: Der Text enthält das Zeichen „ł“ (U+0142), das es in Windows-1252 nicht "
           "gibt."_qs
               + nothing;
    QTest::newRow("a character beyond the BMP in a function")
        << u"1-A|\n1.1-B|Go😀\n"_qs
        << u"Zeile 2 des eingefügten Textes: Die Funktion enthält das Zeichen „😀“ (U+1F600), das es in Windows-1252 "
           "nicht gibt."_qs
               + nothing;
    QTest::newRow("a line of the line form that reads as no entry")
        << u"1-A|\n\n1.1-B|\nC|x\n"_qs
        << u"Zeile 4 des eingefügten Textes: Die Zeile „C|x“ liest sich nicht als Eintrag der Menüdatei "
           "(„Gliederungsnummer-Text|Funktion“)."_qs
               + nothing;
    QTest::newRow("a jump of levels in the line form")
        << u"1-A|\n1.1.1-B|\n"_qs
        << u"Zeile 2 des eingefügten Textes: Die Zeile steht 2 Ebenen tiefer als die Zeile davor; ein Eintrag steht "
           "höchstens eine Ebene unter dem davor."_qs
               + nothing;
    QTest::newRow("a child of another parent")
        << u"1-A|\n2.1-B|\n"_qs
        << u"Zeile 2 des eingefügten Textes: Zu „2.1“ steht der übergeordnete Eintrag „2“ nicht in den Zeilen davor."_qs
               + nothing;
    QTest::newRow("a line above the first")
        << u"1.1-A|\n1-B|\n"_qs
        << u"Zeile 2 des eingefügten Textes: Die Gliederungsnummer „1“ steht höher als die der ersten Zeile."_qs
               + nothing;
    QTest::newRow("an indentation between two levels")
        << u"A\n    B\n  C\n"_qs
        << u"Zeile 3 des eingefügten Textes: Die Einrückung der Zeile passt zu keiner Ebene der Zeilen davor."_qs
               + nothing;
    QTest::newRow("a line indented less than the first")
        << u"  A\nB\n"_qs
        << u"Zeile 2 des eingefügten Textes: Die Einrückung der Zeile passt zu keiner Ebene der Zeilen davor."_qs
               + nothing;
    QTest::newRow("spaces where the level above has a tab")
        << u"A\n\tB\n\t\tC\n    D\n"_qs
        << u"Zeile 4 des eingefügten Textes: Die Einrückung der Zeile passt zu keiner Ebene der Zeilen davor."_qs
               + nothing;
    QTest::newRow("a NUL") << u"A\nB\0C"_qs
                           << u"Zeile 2 des eingefügten Textes: Der Text enthält ein Nullzeichen (U+0000), das kein "
                              "Text ist."_qs
                                  + nothing;
}

// One message naming the first line at fault, and no entry.
void TestMenuClip::refusesWhatCannotBeStored()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    MenuOutline outline{{{0, u"left over"_qs, QString()}}};
    const Outcome read = MenuClip::readPastedText(text, outline);
    QVERIFY(!read);
    QCOMPARE(read.message(), message);
    QVERIFY(outline.isEmpty());
}

void TestMenuClip::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("privateForm");
    // The entries read, or -1 for a refusal, whose message then holds this.
    QTest::addColumn<qsizetype>("entries");
    QTest::addColumn<QString>("message");

    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    QTest::newRow("10 MB in one line") << QString(tenMegabytes, u'x') << QByteArray() << qsizetype(1) << QString();
    QString lines;
    const QString line = u"Eintrag mit einem längeren Text\n"_qs;
    while (lines.size() < tenMegabytes)
        lines += line;
    QTest::newRow("10 MB of lines") << lines << QByteArray() << lines.size() / line.size() << QString();
    QTest::newRow("10 MB of line ends") << QString(tenMegabytes, u'\r') << QByteArray() << qsizetype(0) << QString();
    QString deepLineForm;
    QString number = u"1"_qs;
    for (int level = 0; level < 2000; ++level, number += u".1"_qs)
        deepLineForm += number + u"-x|\n"_qs;
    QTest::newRow("2,000 levels in the line form") << deepLineForm << QByteArray() << qsizetype(2000) << QString();
    QByteArray deepPrivate = "Menüeditor-Einträge 1\n";
    for (int level = 0; level < 100000; ++level)
        deepPrivate += QByteArray::number(level) + " x|\n";
    QTest::newRow("100,000 levels in the private form")
        << QString() << deepPrivate << qsizetype(-1) << u"so viel nimmt der Baum nicht auf."_qs;
    QString nuls(1000, QChar(u'\0'));
    QTest::newRow("NULs") << nuls << QByteArray() << qsizetype(-1) << u"Zeile 1 des eingefügten Textes"_qs;
    QString binary;
    for (int i = 0; i < 1 << 16; ++i)
        binary += QChar(char16_t((i * 7919) & 0xFFFF));
    QTest::newRow("every UTF-16 unit") << binary << QByteArray() << qsizetype(-1) << u"Nichts wurde eingefügt."_qs;
    QString latin;
    for (int i = 1; i < 256; ++i)
        latin += QChar(char16_t(i));
    QTest::newRow("Latin-1 controls beyond Windows-1252")
        << latin << QByteArray() << qsizetype(-1) << u"(U+0080), das es in Windows-1252 nicht gibt."_qs;
}

// A clear refusal or the right entries, never a crash.
void TestMenuClip::hostileTexts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, privateForm);
    QFETCH(qsizetype, entries);
    QFETCH(QString, message);

    MenuOutline outline;
    const Outcome read = privateForm.isEmpty() ? MenuClip::readPastedText(text, outline)
                                               : MenuClip::readPrivateForm(privateForm, outline);
    if (entries < 0) {
        QVERIFY(!read);
        QVERIFY2(read.message().contains(message), qPrintable(read.message()));
        QVERIFY(read.message().startsWith(u"Zeile "_qs));
        QVERIFY(outline.isEmpty());
        return;
    }
    QVERIFY2(read, qPrintable(read.message()));
    QCOMPARE(outline.size(), entries);
    QVERIFY(outline.isWellFormed());
}

void TestMenuClip::refusesWhatIsNoPrivateForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("line");

    QTest::newRow("nothing") << QByteArray() << qsizetype(1);
    QTest::newRow("another header") << QByteArray("Menü\n0 a|\n") << qsizetype(1);
    QTest::newRow("no level") << QByteArray("Menüeditor-Einträge 1\nx a|\n") << qsizetype(2);
    QTest::newRow("a negative level") << QByteArray("Menüeditor-Einträge 1\n-1 a|\n") << qsizetype(2);
    QTest::newRow("no bar") << QByteArray("Menüeditor-Einträge 1\n0 a|b\n0 a\n") << qsizetype(3);
    QTest::newRow("a cut escape") << QByteArray("Menüeditor-Einträge 1\n0 a|\\7") << qsizetype(2);
    QTest::newRow("an escape of no digits") << QByteArray("Menüeditor-Einträge 1\n0 a\\zz|") << qsizetype(2);
    QTest::newRow("a jump") << QByteArray("Menüeditor-Einträge 1\n0 a|\n2 b|\n") << qsizetype(3);
    QTest::newRow("an escaped bar in a text") << QByteArray("Menüeditor-Einträge 1\n0 a\\7Cb|\n") << qsizetype(2);
    QTest::newRow("an escaped line break") << QByteArray("Menüeditor-Einträge 1\n0 a|b\\0Ac\n") << qsizetype(2);
    QTest::newRow("an empty line") << QByteArray("Menüeditor-Einträge 1\n0 a|\n\n0 b|\n") << qsizetype(3);
}

void TestMenuClip::refusesWhatIsNoPrivateForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, line);

    MenuOutline outline;
    const Outcome read = MenuClip::readPrivateForm(bytes, outline);
    QVERIFY(!read);
    QVERIFY2(read.message().startsWith(QStringLiteral("Zeile %1 des eingefügten Textes: ").arg(line)),
             qPrintable(read.message()));
    QVERIFY(outline.isEmpty());
}

// A chain's outline numbers grow with its depth: as text, 30,000 levels would take 900 million
// characters. The private form holds it in a line a level.
void TestMenuClip::aCopyTooDeepForTextIsRefused()
{
    MenuOutline chain;
    for (int level = 0; level < 30000; ++level)
        chain.entries.push_back({level, u"x"_qs, u"|"_qs});
    QString text = u"kept"_qs;
    const Outcome copied = MenuClip::plainText(chain, text);
    QVERIFY(!copied);
    QCOMPARE(copied.message(), u"Die Einträge wären als Text größer als 256 MiB (268.435.456 Bytes) und kommen nicht "
                               "als Text in die Zwischenablage."_qs);
    QCOMPARE(text, u"kept"_qs);
    QVERIFY(MenuClip::privateForm(chain).size() < 30000 * 12);
}

QTEST_GUILESS_MAIN(TestMenuClip)
#include "tst_menuclip.moc"
