#include "editorfiles.h"
#include "asmexport.h"
#include "asmoperand.h"
#include "menuname.h"
#include "goldencases.h"
#include "editorstate.h"
#include "menutree.h"
#include "nodetag.h"
#include "testfiles.h"
#include "treetext.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace TestFiles;

namespace {

QString caseDirectory(const QString &name)
{
    // EXPORT_TEST_CASES has to be defined as a string literal, since it is joined to the "/" at
    // compile time.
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
    // With 2 submenus there are the nodes 0 to 4: 0 holds 1 and 2, and 1 holds 3 and 4.
    const int nodeCount = 2 * submenus + 1;
    QStringList lines;
    lines.reserve(nodeCount);
    // The lines have to come depth first, a node before its children, because the indentation
    // alone tells the parent: for 2 submenus the order is 0, 1, 3, 4, 2. A std::function is used
    // so that the lambda can call itself; the depth grows only with the logarithm of the count, so
    // the recursion stays shallow.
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

// A chain of submenus with a command node at its end, so that the tables hold menus menus.
QStringList chainOfMenus(int menus, const QString &command)
{
    QStringList lines;
    // The top level is a menu too, so one node fewer than menus opens a submenu: for 3 menus the
    // lines are M0, M1 below it, and Q below that.
    for (int depth = 0; depth + 1 < menus; ++depth)
        lines.append(QString(2 * depth, u' ') + QStringLiteral("M%1").arg(depth));
    lines.append(QString(2 * (menus - 1), u' ') + QStringLiteral("Q |") + command);
    return lines;
}

QStringList repeated(const QString &line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line);
    return lines;
}

// A started-up editor whose program directory is a fresh temporary one, holding lines. No
// ScratchState: the program directory may be a folder inside it that does not exist.
struct Workspace
{
    explicit Workspace(const QStringList &lines, const QString &subdirectory = QString())
    {
        // The subdirectory is only named here, not created, which is how a test gets a program
        // directory that cannot be written to.
        state.startUp(subdirectory.isEmpty() ? directory.path() : directory.filePath(subdirectory));
        // Whatever starting up left in the tree has to go, so that the export sees nothing but
        // lines.
        state.tree().clear();
        TreeText::build(state.tree(), lines);
    }

    QString asmFile() const { return asmFileName(state.menuFile()); }

    // Declared before state and so destroyed after it: the directory still exists while the state
    // is torn down.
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
    void announcesTheNumbersOnceAMenu();
    void countsTheBytesOfEachText_data();
    void countsTheBytesOfEachText();
    void checksEveryCharacterWhereverItStands_data();
    void checksEveryCharacterWhereverItStands();
    void acceptsValuesAtTheLimits_data();
    void acceptsValuesAtTheLimits();
    void refusesWithoutWriting_data();
    void refusesWithoutWriting();
    void writesCommandsOfOneWord_data();
    void writesCommandsOfOneWord();
    void refusesCommandsNotReadAsMeant_data();
    void refusesCommandsNotReadAsMeant();
    void checksAnEntryAsTheExportDoes_data();
    void checksAnEntryAsTheExportDoes();
    void reportsUnwritableFile();
    void replacesTheFileWhole();
    void refusesToWriteOverTheMenuFile();
    void namesTheFileAfterTheMenuFile_data();
    void namesTheFileAfterTheMenuFile();
};

void TestAsmExport::encodesGoldenCases_data()
{
    QTest::addColumn<QString>("caseName");
    // A case is a directory with a tree.txt and an expected.asm, and its name becomes the name of
    // the row.
    for (const QString &name : GoldenCases::names(QStringLiteral(EXPORT_TEST_CASES)))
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
    // The comparison is by bytes, so line ends and the encoding of the characters count as well.
    QCOMPARE(bytes, readBytes(caseDirectory(caseName) + QStringLiteral("/expected.asm")));
}

void TestAsmExport::numbersSubmenuNodesInTheirTags()
{
    MenuTree tree;
    TreeText::build(tree, treeLinesOf(QStringLiteral("breadth_first")));
    // A number left from an earlier export on a node that no longer opens a menu.
    setMenuNumberOf(tree, tree.find(QStringLiteral(".6")), 7);

    QByteArray bytes;
    QVERIFY(encodeAsmFile(tree, bytes));

    QList<int> numbers;
    // The nodes are visited in tree order, but the numbers run level by level: Messen and Info,
    // side by side, get 2 and 3 before Mehr, one level deeper, gets 4. The 7 set on .6 has to be
    // back at 0.
    tree.forEachNode([&numbers](MenuNode *node) { numbers.append(menuNumberOf(node)); });
    // Start, Messen, Spannung, Strom, Mehr, Tief, Info, Version
    QCOMPARE(numbers, QList<int>({1, 2, 0, 0, 4, 0, 3, 0}));
    // Writing the numbers must leave the function text alone, down to the blanks around it.
    QCOMPARE(functionTextOf(tree.find(QStringLiteral(".4"))), QStringLiteral(" MessI "));
}

// A view hears of the menu numbers once for each menu whose tags changed, not once a node, and
// not at all when an export finds every number in place; it hears that only menu numbers changed.
void TestAsmExport::announcesTheNumbersOnceAMenu()
{
    MenuTree tree;
    TreeText::build(tree, treeLinesOf(QStringLiteral("worked_example")));
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    const auto announced = [&changed] {
        QStringList runs;
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            const QModelIndex first = signal.at(0).value<QModelIndex>();
            const QModelIndex last = signal.at(1).value<QModelIndex>();
            const bool siblingsTags = first.parent() == last.parent()
                                      && signal.at(2).value<QList<int>>() == QList<int>{MenuTree::MenuNumberRole};
            runs.append(first.data().toString() + u" … "_qs + last.data().toString()
                        + (siblingsTags ? QString() : u" (not the tags of siblings)"_qs));
        }
        changed.clear();
        return runs;
    };

    QByteArray bytes;
    QVERIFY(encodeAsmFile(tree, bytes));
    QCOMPARE(announced(), QStringList({u"Start … Start"_qs, u"Messen … Info"_qs, u"Spannung … Strom :I"_qs}));

    QVERIFY(encodeAsmFile(tree, bytes));
    QCOMPARE(announced(), QStringList());

    // A number left from an earlier export is replaced, and announced with its menu alone.
    setMenuNumberOf(tree, tree.find(QStringLiteral(".3")), 9);
    changed.clear();
    QVERIFY(encodeAsmFile(tree, bytes));
    QCOMPARE(announced(), QStringList({u"Spannung … Spannung"_qs}));
}

void TestAsmExport::countsTheBytesOfEachText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("refusal");

    const auto counted = [](const char16_t *text, int length) {
        QTest::addRow("%s", qPrintable(QString::fromUtf16(text))) << QString::fromUtf16(text) << length << QString();
    };
    const auto refused = [](const char16_t *text, const char16_t *where, const char16_t *reason) {
        QTest::addRow("%s", qPrintable(QString::fromUtf16(text)))
            << QString::fromUtf16(text) << -1
            << QStringLiteral("Der Text des Eintrags „%1“ ergibt %2 keine Liste von Bytes, wie sie ein Assembler "
                              "liest: %3 Ein Apostroph wird als Bytewert geschrieben, etwa „Don', 27h, 't“.")
                   .arg(displayText(QString::fromUtf16(text)), QString::fromUtf16(where), QString::fromUtf16(reason));
    };
    // The byte 0 would end the entry on the device, and make the rest another entry.
    const auto zeroRefused = [](const char16_t *text, int position, const char16_t *value) {
        QTest::addRow("%s", qPrintable(QString::fromUtf16(text)))
            << QString::fromUtf16(text) << -1
            << QStringLiteral("Der Text des Eintrags „%1“ enthält bei Zeichen %2 den Bytewert 0 („%3“): das Gerät "
                              "beendet den Eintrag dort und macht aus dem Rest einen weiteren. Das 00h am Ende "
                              "schreibt der Export selbst.")
                   .arg(QString::fromUtf16(text))
                   .arg(position)
                   .arg(QString::fromUtf16(value));
    };
    zeroRefused(u"Null', 0, 'Eins", 8, u"0");
    zeroRefused(u"Null',00h,'", 7, u"00h");
    zeroRefused(u"A', 1, 000h, 'B", 8, u"000h");
    // Byte values listed between a closed and a reopened quote.
    counted(u"Ein', 0Dh, 0Ah, 'Aus", 3 + 1 + 1 + 3 + 1);
    counted(u"Ein', 0dh, 0ah, 'Aus", 3 + 1 + 1 + 3 + 1);
    counted(u"', 0Ah, '", 0 + 1 + 0 + 1);
    counted(u"A', 0DH, 'B", 1 + 1 + 1 + 1);
    counted(u"Wert', 13, 10, 'Ende", 4 + 1 + 1 + 4 + 1);
    counted(u"Don', 27h, 't", 3 + 1 + 1 + 1);
    counted(u"Ende', 255, '", 4 + 1 + 0 + 1);
    counted(u"Ein',0Ah,'Aus", 3 + 1 + 3 + 1);
    counted(u"Ein' , 0Ah , 'Aus", 3 + 1 + 3 + 1);
    // Inside the quotes, commas, blanks and byte values are text.
    counted(u"a , b", 5 + 1);
    counted(u"x, 0Ah", 6 + 1);
    counted(u"x, 0Dh", 6 + 1);
    counted(u"x, 00h", 6 + 1);
    counted(u"Größe", 5 + 1);
    counted(u"Don', 27h, 't :Hinweis", 3 + 1 + 1 + 1);
    counted(u"", 0 + 1);
    // An apostrophe that does not close the quote on purpose.
    refused(u"Don't", u"bei Zeichen 5", u"Nach dem Text in Apostrophen „'Don'“ folgt kein Komma.");
    refused(u"Don't :Hinweis", u"bei Zeichen 5", u"Nach dem Text in Apostrophen „'Don'“ folgt kein Komma.");
    refused(u"Ja'", u"am Ende", u"Nach dem Text in Apostrophen „'Ja'“ folgt kein Komma.");
    refused(u"'", u"am Ende", u"Nach dem Text in Apostrophen „''“ folgt kein Komma.");
    refused(u"''", u"bei Zeichen 2", u"Nach dem Text in Apostrophen „''“ folgt kein Komma.");
    refused(u"a' 'b", u"bei Zeichen 4", u"Nach dem Text in Apostrophen „'a'“ folgt kein Komma.");
    refused(u"Ein',", u"am Ende", u"Ein Text in Apostrophen wird nicht geschlossen.");
    // Operands that are no byte value.
    refused(u"Ein', 256, 'Aus", u"bei Zeichen 7", u"Der Bytewert „256“ ist größer als 255.");
    refused(u"Ein', 100h, 'Aus", u"bei Zeichen 7", u"Der Bytewert „100h“ ist größer als 255.");
    refused(u"Ein', 0Ah 0Dh, 'Aus", u"bei Zeichen 11", u"Nach dem Bytewert „0Ah“ folgt kein Komma.");
    refused(u"Ende', 255", u"am Ende", u"Nach dem Bytewert „255“ folgt kein Komma.");
    refused(u"Ein', CR, 'Aus", u"bei Zeichen 7",
            u"„CR“ ist ein Name, kein Bytewert; ein Bytewert steht als Zahl (0Dh, 13, 0x0D) oder als Zeichen in "
            "Anführungszeichen.");
    refused(u"Ein', Ah, 'Aus", u"bei Zeichen 7",
            u"„Ah“ ist ein Name, kein Bytewert; ein Bytewert steht als Zahl (0Dh, 13, 0x0D) oder als Zeichen in "
            "Anführungszeichen.");
    refused(u"Ein', , 'Aus", u"bei Zeichen 7", u"Nach dem Komma fehlt ein Operand.");
    // An apostrophe is found wherever it stands in the text.
    for (int position = 0; position <= 9; ++position) {
        const QString before(position, u'a');
        QTest::addRow("byte value after %d characters", position)
            << before + u"', 0Ah, 'b"_qs << position + 1 + 1 + 1 << QString();
        QTest::addRow("apostrophe after %d characters", position)
            << before + u"'b"_qs << -1
            << QStringLiteral("Der Text des Eintrags „%1'b“ ergibt bei Zeichen %2 keine Liste von Bytes, wie sie ein "
                              "Assembler liest: Nach dem Text in Apostrophen „'%1'“ folgt kein Komma. Ein Apostroph "
                              "wird als Bytewert geschrieben, etwa „Don', 27h, 't“.")
                   .arg(before)
                   .arg(position + 2);
    }
}

// Texts and commands are written and checked four characters at a time where they are plain;
// a character that is not plain is handled wherever it stands, in such a group or after it.
void TestAsmExport::checksEveryCharacterWhereverItStands_data()
{
    QTest::addColumn<bool>("inFunction");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");

    const QString plain = u"Abcdefghijklm"_qs;
    struct Kind
    {
        const char *name;
        char16_t character;
        char byte;
        QString fault;
    };
    const QString control =
        u"enthält an Stelle %1 das Steuerzeichen %2h, das in der Assemblerdatei nicht stehen kann."_qs;
    const QString unclosedQuote = u"enthält an Stelle %1 das Anführungszeichen „'“, das nicht geschlossen wird: der "
                                  "Assembler liest die Zeile nicht. Ein Zeichen als Wert steht zwischen zwei "
                                  "Anführungszeichen, etwa „'q'“."_qs;
    const QString tabInName = u"ist an Stelle %1 kein Kommando, wie es das Gerät braucht: Vor „%2“ fehlt ein Komma "
                              "oder ein Rechenzeichen; der Assembler schriebe nur, was davor steht. "_qs
                              + commandAdvice();
    const Kind kinds[] = {
        {"umlaut", u'ü', '\xFC', QString()},
        {"euro sign", u'€', '\x80', QString()},
        {"tab", u'\t', '\t', QString()},
        {"omega", u'Ω', 0, u"enthält das Zeichen „Ω“, das es in Windows-1252 nicht gibt."_qs},
        {"control character", u'\x01', 0, control.arg(u"%1"_qs, u"01"_qs)},
        {"DEL", u'\x7f', 0, control.arg(u"%1"_qs, u"7F"_qs)},
        {"apostrophe", u'\'', '\'', QString()},
    };
    for (const bool inFunction : {false, true}) {
        for (const Kind &kind : kinds) {
            // An apostrophe in a text opens a list of byte values, counted in its own test.
            if (!inFunction && kind.character == u'\'')
                continue;
            for (qsizetype position = 0; position <= plain.size(); ++position) {
                QString written = plain;
                written.insert(position, QChar(kind.character));
                QByteArray bytes = plain.toLatin1();
                bytes.insert(position, kind.byte);
                // A command is one operand: an apostrophe in it opens a text that never closes, and
                // a tab inside a name makes two, of which the assembler writes the first.
                const bool tabInside = inFunction && kind.character == u'\t' && position > 0 && position < plain.size();
                const QString kindFault = inFunction && kind.character == u'\'' ? unclosedQuote : kind.fault;
                const QString fault = tabInside                   ? tabInName.arg(position + 2).arg(plain.mid(position))
                                      : kindFault.contains(u"%1") ? kindFault.arg(position + 1)
                                                                  : kindFault;
                QTest::addRow("%s, %s at %d", inFunction ? "function" : "text", kind.name, int(position))
                    << inFunction << written << (fault.isEmpty() ? bytes : QByteArray()) << fault;
            }
        }
    }
}

void TestAsmExport::checksEveryCharacterWhereverItStands()
{
    QFETCH(bool, inFunction);
    QFETCH(QString, written);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    MenuTree tree;
    // For a function the entry gets a plain text, so that a refusal can only come from the
    // function.
    MenuNode *node = tree.addTopLevel(QStringLiteral(".1"), inFunction ? QStringLiteral("Eintrag") : written);
    QVERIFY(node);
    if (inFunction)
        setFunctionTextOf(tree, node, written);

    QByteArray file;
    const Outcome outcome = encodeAsmFile(tree, file);

    if (!fault.isEmpty()) {
        QCOMPARE(outcome.message(), (inFunction ? u"Die Funktion"_qs : u"Der Text"_qs) + u" des Eintrags "_qs
                                        + entryName(node) + u' ' + fault);
        return;
    }
    QVERIFY2(outcome, qPrintable(outcome.message()));
    // The tree has one node, so the whole line is known, from the label to the line end. Comparing
    // all of it also shows that no neighbouring character was lost or doubled.
    const QByteArray line = inFunction ? "MenueCmd:           DW " + bytes + "\r\n"
                                       : "MenueText:          DB '" + bytes + "', 00h\r\n";
    QVERIFY2(file.contains(line), file.constData());
}

void TestAsmExport::countsTheBytesOfEachText()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, refusal);
    MenuTree tree;
    QVERIFY(tree.addTopLevel(QStringLiteral(".1"), text));

    // Filled beforehand, so that a refusal which had already touched the output would be noticed.
    QByteArray bytes("unverändert");
    const Outcome outcome = encodeAsmFile(tree, bytes);

    if (length < 0) {
        QCOMPARE(outcome.message(), refusal);
        QCOMPARE(bytes, QByteArray("unverändert"));
        return;
    }
    QVERIFY2(outcome, qPrintable(outcome.message()));
    // With a single entry, the text length of the menu is the length of this entry. It is written
    // as two hexadecimal digits: 12 bytes give 0Ch.
    const QByteArray entrys = "MenueEntrys:        DB "
                              + QByteArray::number(length, 16).toUpper().rightJustified(2, '0') + "h\r\n";
    QVERIFY2(bytes.contains(entrys), bytes.constData());
}

void TestAsmExport::acceptsValuesAtTheLimits_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("fragment");

    // Each entry counts with its 00h: 6 + 1 for "Erster" and 247 + 1 for the other make 255. One x
    // more is refused as 256.
    QTest::newRow("text length 255") << QStringList{QStringLiteral("Erster"), QString(247, u'x')}
                                     << QByteArray("MenueEntrys:        DB 0FFh\r\n");
    // Commas inside the quotes are plain text: 7 + 35 * 7 + 3 = 255.
    QTest::newRow("text length 255 from the bytes of quoted commas")
        << QStringList{QStringLiteral("Erster")} + repeated(QStringLiteral("x, 0Ah"), 35)
               + QStringList{QStringLiteral("ab")}
        << QByteArray("MenueEntrys:        DB 0FFh\r\n");
    // 159 and 160 lie on either side of the change from 9Fh to 0A0h: a number that would begin
    // with a letter gets a 0 in front, or the assembler would read it as a name.
    QTest::newRow("159 entries") << repeated(QString(), 159) << QByteArray("MenueCmdPos:        DB 9Fh\r\n");
    QTest::newRow("160 entries") << repeated(QString(), 160) << QByteArray("MenueCmdPos:        DB 0A0h\r\n");
    // Each empty entry takes one byte, so this menu is at the limit for its text length at the
    // same time.
    QTest::newRow("255 entries") << repeated(QString(), 255) << QByteArray("MenueCmdPos:        DB 0FFh\r\n");
    // Node 16382 holds the nodes 32765 and 32766. The first is the last submenu node and has the
    // number 32766, which is 7FFEh; the second is a leaf without a command and gets xxxxh.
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
    // 7 bytes for "Erster" and 293 for the other. The indentation belongs to the lines, not to the
    // text, and the message names the entry that opens the menu.
    QTest::newRow("text length 300 in a submenu")
        << QStringList{QStringLiteral("Start"), QStringLiteral("  Erster"), QStringLiteral("  ") + QString(292, u'x')}
        << QStringLiteral("Das Menü „Start“ hat eine Textlänge von 300 Bytes; höchstens 255 sind möglich.");
    QTest::newRow("text length 256 from the bytes of quoted commas")
        << QStringList{QStringLiteral("Erster")} + repeated(QStringLiteral("x, 0Ah"), 35)
               + QStringList{QStringLiteral("abc")}
        << QStringLiteral("Das Hauptmenü hat eine Textlänge von 256 Bytes; höchstens 255 sind möglich.");
    // This menu also has 257 bytes of text, so the row fixes which of the two refusals is
    // reported: the one about the number of entries.
    QTest::newRow("256 entries") << QStringList{QStringLiteral("A")} + repeated(QString(), 255)
                                 << QStringLiteral("Das Hauptmenü hat 256 Einträge; höchstens 255 sind möglich.");
    // Node 32766 is now a submenu node and would need the number 32767. Its path is quoted with
    // the last names only, after a "…".
    QTest::newRow("32767 submenus")
        << binaryTreeLines(32767)
        << QStringLiteral("Der Eintrag „… > 30 > 62 > 126 > 254 > 510 > 1022 > 2046 > 4094 > 8190 > "
                          "16382 > 32766“ bräuchte die Menünummer 32767; mehr als 32766 Untermenüs sind "
                          "nicht möglich.");
    QTest::newRow("display text") << QStringList{QStringLiteral("Start"), QStringLiteral("  Gewicht Ω :kg |W")}
                                  << QStringLiteral(
                                         "Der Text des Eintrags „Start > Gewicht Ω“ enthält das Zeichen „Ω“, "
                                         "das es in Windows-1252 nicht gibt.");
    // The character takes two UTF-16 units, but the message has to show it whole.
    QTest::newRow("character beyond 16 bits") << QStringList{QStringLiteral("Lachen 😀")}
                                              << QStringLiteral("Der Text des Eintrags „Lachen 😀“ enthält das Zeichen "
                                                                "„😀“, das es in Windows-1252 nicht gibt.");
    // The message shows a visible sign in place of the control character, while the position still
    // counts the real one: it is the fourth, after "Ein".
    QTest::newRow("NUL in a text")
        << QStringList{QStringLiteral("Start"), u"  Ein\u0000Aus"_qs}
        << QStringLiteral("Der Text des Eintrags „Start > Ein␀Aus“ enthält an Stelle 4 das Steuerzeichen 00h, das in "
                          "der Assemblerdatei nicht stehen kann.");
    QTest::newRow("escape in a text")
        << QStringList{u"\u001b[2J"_qs}
        << QStringLiteral("Der Text des Eintrags „␛[2J“ enthält an Stelle 1 das Steuerzeichen 1Bh, das in der "
                          "Assemblerdatei nicht stehen kann.");
    QTest::newRow("CR in a function")
        << QStringList{u"Messen |Mess\rU"_qs}
        << QStringLiteral("Die Funktion des Eintrags „Messen“ enthält an Stelle 5 das Steuerzeichen 0Dh, das in der "
                          "Assemblerdatei nicht stehen kann.");
    QTest::newRow("DEL in a function")
        << QStringList{u"Messen | MessU\u007f"_qs}
        << QStringLiteral("Die Funktion des Eintrags „Messen“ enthält an Stelle 6 das Steuerzeichen 7Fh, das in der "
                          "Assemblerdatei nicht stehen kann.");
    // The fault stands behind a million characters, so the whole text has to be checked, yet the
    // message quotes only its first 24.
    QTest::newRow("long text quoted short")
        << QStringList{QString(1000000, u'x') + u'Ω'}
        << u"Der Text des Eintrags „"_qs + QString(24, u'x')
               + u"…“ enthält das Zeichen „Ω“, das es in Windows-1252 nicht gibt."_qs;
    QTest::newRow("apostrophe in a text")
        << QStringList{QStringLiteral("Start"), QStringLiteral("  Don't :Hinweis")}
        << QStringLiteral("Der Text des Eintrags „Start > Don't“ ergibt bei Zeichen 5 keine Liste von Bytes, wie sie "
                          "ein Assembler liest: Nach dem Text in Apostrophen „'Don'“ folgt kein Komma. Ein Apostroph "
                          "wird als Bytewert geschrieben, etwa „Don', 27h, 't“.");
    // What the device would walk wrong: a command of other than one word shifts every later
    // command, a comment hides the rest of its menu's, a word not above the number of menus
    // opens a menu, the byte 0 splits an entry.
    const auto commandRefused = [](const char *name, const QStringList &lines, const QString &message) {
        QTest::newRow(name) << lines << message;
    };
    const QString comma = QStringLiteral(
        "ein Komma außerhalb von Anführungszeichen: der Assembler schreibt daraus mehr als ein Wort, und jedes spätere "
        "Kommando der Tabelle verschiebt sich. Ein Eintrag springt eine Routine an, einen Namen, eine Adresse oder "
        "einen "
        "Ausdruck ohne Komma; ein Komma als Zeichen steht in Anführungszeichen („','“).");
    // The position is counted within the function, not within the line: in "a, b" the comma is the
    // second character.
    commandRefused("comma", {QStringLiteral("Start"), QStringLiteral("  Zwei |a, b")},
                   QStringLiteral("Die Funktion des Eintrags „Start > Zwei“ enthält an Stelle 2 ") + comma);
    commandRefused("comma after spaces", {QStringLiteral("Zwei |  a,b")},
                   QStringLiteral("Die Funktion des Eintrags „Zwei“ enthält an Stelle 4 ") + comma);
    // The first comma is quoted and passes as a character; the one after the closing quote is the
    // fourth and separates operands.
    commandRefused("comma after a quoted comma", {QStringLiteral("Zwei |',', 1")},
                   QStringLiteral("Die Funktion des Eintrags „Zwei“ enthält an Stelle 4 ") + comma);
    commandRefused("semicolon", {QStringLiteral("Start"), QStringLiteral("  Vier |Init ;x")},
                   QStringLiteral("Die Funktion des Eintrags „Start > Vier“ enthält an Stelle 6 ein Semikolon "
                                  "außerhalb von Anführungszeichen: der Assembler liest den Rest der Zeile, mit den "
                                  "späteren Kommandos des Menüs, als Kommentar. Eine Anmerkung steht hinter „ :“ im "
                                  "Text des Eintrags."));
    commandRefused("unclosed quote", {QStringLiteral("Q |'q")},
                   QStringLiteral("Die Funktion des Eintrags „Q“ enthält an Stelle 1 das Anführungszeichen „'“, das "
                                  "nicht geschlossen wird: der Assembler liest die Zeile nicht. Ein Zeichen als Wert "
                                  "steht zwischen zwei Anführungszeichen, etwa „'q'“."));
    // Two characters fill one word: none gives no word, one or two give one, and three already
    // need a second.
    const auto textOf = [](const char *command, int characters, const char *words) {
        return QStringLiteral("Die Funktion des Eintrags „Q“ ist der Text „%1“ mit %2 Zeichen: der Assembler schreibt "
                              "daraus %3 statt eines, und jedes spätere Kommando der Tabelle verschiebt sich. Als Wert "
                              "passen ein oder zwei Zeichen, etwa „'q'“.")
            .arg(QString::fromUtf8(command))
            .arg(characters)
            .arg(QString::fromUtf8(words));
    };
    commandRefused("empty quoted text", {QStringLiteral("Q |''")}, textOf("''", 0, "kein Wort"));
    commandRefused("quoted text of three", {QStringLiteral("Q |'abc'")}, textOf("'abc'", 3, "2 Wörter"));
    // Double quotes count as quotes too. The comma inside is not a fault here, but the three
    // characters are too many.
    commandRefused("quoted comma among three", {QStringLiteral("Q |\"a,b\"")}, textOf("\"a,b\"", 3, "2 Wörter"));
    // 12345h is 74565, above the 65535 that a word holds.
    commandRefused("value beyond a word", {QStringLiteral("Q |12345h")},
                   QStringLiteral("Die Funktion „12345h“ des Eintrags „Q“ hat den Wert 74565, der nicht in ein Wort "
                                  "passt; das Gerät fände nur seine unteren 16 Bit."));
    // The value appears twice in the message, in decimal and as at least four hexadecimal digits:
    // 2 becomes "2 (0002h)".
    const auto opensMenu = [](const QString &command, const QString &entry, int value, int menus) {
        return QStringLiteral("Die Funktion „%1“ des Eintrags „%2“ hat den Wert %3 (%4h), nicht über der Menüanzahl "
                              "%5: das Gerät öffnet damit ein Menü, statt eine Routine anzuspringen. Eine Routine ist "
                              "ein Name oder eine Adresse über %5.")
            .arg(command, entry)
            .arg(value)
            .arg(QString::number(value, 16).toUpper().rightJustified(4, u'0'))
            .arg(menus);
    };
    // Two menus, the top level and the one that Start opens. The %1 takes the command under test;
    // the rows below work on a copy, since replaceInStrings changes the list it is called on.
    const QStringList twoMenus{QStringLiteral("Start"), QStringLiteral("  Drei |%1")};
    commandRefused("routine equal to the number of menus",
                   QStringList(twoMenus).replaceInStrings(u"%1"_qs, u"0002h"_qs),
                   opensMenu(u"0002h"_qs, u"Start > Drei"_qs, 2, 2));
    // The sum is worked out before it is compared, so 1+1 is refused just like 0002h.
    commandRefused("routine as a sum", QStringList(twoMenus).replaceInStrings(u"%1"_qs, u"1+1"_qs),
                   opensMenu(u"1+1"_qs, u"Start > Drei"_qs, 2, 2));
    commandRefused("routine 0", {QStringLiteral("Q |0")}, opensMenu(u"0"_qs, u"Q"_qs, 0, 1));
    commandRefused("routine 00h", {QStringLiteral("Q |00h")}, opensMenu(u"00h"_qs, u"Q"_qs, 0, 1));
    // The blanks around the function are left out where the message quotes it.
    commandRefused("routine 0x0", {QStringLiteral("Q | 0x0 ")}, opensMenu(u"0x0"_qs, u"Q"_qs, 0, 1));
    // The character q has the code 71h, which is 113, so with 113 menus it is not above their
    // number. With 112 menus the same command is accepted.
    commandRefused("'q' with 113 menus", chainOfMenus(113, u"'q'"_qs),
                   opensMenu(u"'q'"_qs,
                             u"… > M102 > M103 > M104 > M105 > M106 > M107 > M108 > M109 > M110 > M111 > Q"_qs, 113,
                             113));
    // The 32766 submenus and the top level make 32767 menus, far above 1234h, which is 4660.
    commandRefused("1234h among 32767 menus", binaryTreeLines(32766) + QStringList{QStringLiteral("R |1234h")},
                   opensMenu(u"1234h"_qs, u"R"_qs, 0x1234, 32767));
    const auto zeroByte = [](const QString &entry, int position, const char *value) {
        return QStringLiteral(
                   "Der Text des Eintrags „%1“ enthält bei Zeichen %2 den Bytewert 0 („%3“): das Gerät "
                   "beendet den Eintrag dort und macht aus dem Rest einen weiteren. Das 00h am Ende schreibt "
                   "der Export selbst.")
            .arg(entry)
            .arg(position)
            .arg(QString::fromUtf8(value));
    };
    // The message matches the one in the test of the byte counts; here it has to come out of
    // exportAsm, with the file left alone.
    commandRefused("00h in a text", {QStringLiteral("Start"), QStringLiteral("Ende', 00h, 'X |Off")},
                   zeroByte(u"Ende', 00h, 'X"_qs, 8, "00h"));
    commandRefused("0 in a text", {QStringLiteral("A',0,'B")}, zeroByte(u"A',0,'B"_qs, 4, "0"));
    commandRefused("000h at the end of a text", {QStringLiteral("A', 000h, '")}, zeroByte(u"A', 000h, '"_qs, 5, "000h"));
    QTest::newRow("command") << QStringList{QStringLiteral("Messen |Mess→U")}
                             << QStringLiteral("Die Funktion des Eintrags „Messen“ enthält das Zeichen „→“, das es "
                                               "in Windows-1252 nicht gibt.");
}

void TestAsmExport::refusesWithoutWriting()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Workspace workspace(lines);

    // Tried without a file first: a refused export must not leave an empty or partial one behind.
    const Outcome withoutFile = exportAsm(workspace.state);
    QCOMPARE(withoutFile.message(), message);
    QVERIFY(!QFile::exists(workspace.asmFile()));

    const QByteArray old("; alte Tabellen\r\n");
    writeBytes(workspace.asmFile(), old);
    // The second try has an older export in place, which must survive byte for byte.
    const Outcome withFile = exportAsm(workspace.state);
    QCOMPARE(withFile.message(), message);
    QCOMPARE(readBytes(workspace.asmFile()), old);
}

// Commands of one word each, written as typed, that the device runs as routines.
void TestAsmExport::writesCommandsOfOneWord_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("commands");

    QTest::newRow("tab only") << QStringList{QStringLiteral("A |\t"), QStringLiteral("B |F")}
                              << QByteArray("MenueCmd:           DW xxxxh, F\r\n");
    QTest::newRow("spaces only") << QStringList{QStringLiteral("A |X"), QStringLiteral("B |   "), QStringLiteral("C |F")}
                                 << QByteArray("MenueCmd:           DW X, xxxxh, F\r\n");
    QTest::newRow("blanks of both kinds")
        << QStringList{QStringLiteral("A | \t ")} << QByteArray("MenueCmd:           DW xxxxh\r\n");
    QTest::newRow("one character") << QStringList{QStringLiteral("A |'a'")}
                                   << QByteArray("MenueCmd:           DW 'a'\r\n");
    QTest::newRow("two characters") << QStringList{QStringLiteral("A |'ab'")}
                                    << QByteArray("MenueCmd:           DW 'ab'\r\n");
    QTest::newRow("semicolon inside quotes")
        << QStringList{QStringLiteral("A |';'")} << QByteArray("MenueCmd:           DW ';'\r\n");
    QTest::newRow("comma inside quotes") << QStringList{QStringLiteral("A |','")}
                                         << QByteArray("MenueCmd:           DW ','\r\n");
    QTest::newRow("three characters in a sum")
        << QStringList{QStringLiteral("A |'abc' & 0FFFFh")} << QByteArray("MenueCmd:           DW 'abc' & 0FFFFh\r\n");
    QTest::newRow("1-2 is FFFFh") << QStringList{QStringLiteral("A |1-2")}
                                  << QByteArray("MenueCmd:           DW 1-2\r\n");
    QTest::newRow("'q' with 112 menus") << chainOfMenus(112, u"'q'"_qs) << QByteArray("DW 'q'\r\n");
    QTest::newRow("routine one above the number of menus")
        << QStringList{QStringLiteral("Start"), QStringLiteral("  Drei |0003h")} << QByteArray("DW 0003h\r\n");
    QTest::newRow("label with an offset")
        << QStringList{QStringLiteral("A |Init+2")} << QByteArray("MenueCmd:           DW Init+2\r\n");
    QTest::newRow("value the assembler decides")
        << QStringList{QStringLiteral("A |MessU+MessI")} << QByteArray("MenueCmd:           DW MessU+MessI\r\n");
    QTest::newRow("register escaped as a name")
        << QStringList{QStringLiteral("A |$ax")} << QByteArray("MenueCmd:           DW $ax\r\n");
    QTest::newRow("address") << QStringList{QStringLiteral("A |0F000h")}
                             << QByteArray("MenueCmd:           DW 0F000h\r\n");
}

void TestAsmExport::writesCommandsOfOneWord()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, commands);
    MenuTree tree;
    TreeText::build(tree, lines);

    QByteArray bytes;
    const Outcome outcome = encodeAsmFile(tree, bytes);
    QVERIFY2(outcome, qPrintable(outcome.message()));
    QVERIFY2(bytes.contains(commands), bytes.constData());
}

void TestAsmExport::refusesCommandsNotReadAsMeant_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("reason");

    const auto row = [](const char *function, int position, const char16_t *reason) {
        QTest::newRow(function) << QString::fromUtf8(function) << position << QString::fromUtf16(reason);
    };
    // What the assembler refuses.
    row("0A", 1, u"„0A“ ist keine Zahl, wie ein Assembler sie liest.");
    row("ax", 1, u"„ax“ ist ein Register des Prozessors");
    row("byte", 1, u"„byte“ ist eine Größenangabe des Assemblers");
    row("strict word 5", 1, u"„strict“ ist ein Schlüsselwort des Assemblers");
    row("MessU wrt MessU", 7, u"„wrt“ ist ein Schlüsselwort des Assemblers");
    row("Init*", 6, u"Nach „*“ fehlt ein Wert.");
    row("%1", 1, u"„%1“ ist Text für den Präprozessor des Assemblers");
    row("7%3", 2, u"„%3“ liest ein Assembler als Makroparameter");
    row("[MessU]", 1, u"Eckige Klammern");
    row("{x}", 1, u"Geschweifte Klammern");
    row("?", 1, u"„?“ allein reserviert im Assembler ein Wort ohne Wert.");
    // What it writes short, without a word.
    row("a b", 3, u"Vor „b“ fehlt ein Komma oder ein Rechenzeichen");
    row("MessU\tMessI", 7, u"Vor „MessI“ fehlt ein Komma oder ein Rechenzeichen");
    row("MessU:", 6, u"Vor „:“ fehlt ein Komma oder ein Rechenzeichen");
    row("MessU)", 6, u"Die Klammer „)“ schließt keine geöffnete.");
    // What the device would take for a menu number.
    row("1 2", 3, u"Vor „2“ fehlt ein Komma oder ein Rechenzeichen");
    row("!MessU", 1, u"„!“ macht aus Namen einen Wahrheitswert");
    row("MessU==1", 6, u"„==“ macht aus Namen einen Wahrheitswert");
    row("MessU&&1", 6, u"„&&“ macht aus Namen einen Wahrheitswert");
    row("$$", 1, u"„$$“ ist die Adresse, an der der Assembler gerade schreibt");
    row("__?NASM_MAJOR?__", 1, u"„__?NASM_MAJOR?__“ ist ein Makro des Assemblers");
    // Counted in the function text, blanks in front included.
    row("  ax", 3, u"„ax“ ist ein Register des Prozessors");
}

void TestAsmExport::refusesCommandsNotReadAsMeant()
{
    QFETCH(QString, function);
    QFETCH(int, position);
    QFETCH(QString, reason);
    MenuTree tree;
    TreeText::build(tree, {QStringLiteral("Start"), QStringLiteral("  A |") + function});

    QByteArray bytes("unverändert");
    const Outcome outcome = encodeAsmFile(tree, bytes);

    QVERIFY(!outcome);
    const QString prefix = QStringLiteral("Die Funktion des Eintrags „Start > A“ ist an Stelle %1 kein Kommando, wie "
                                          "es das Gerät braucht: ")
                               .arg(position);
    QVERIFY2(outcome.message().startsWith(prefix + reason), qPrintable(outcome.message()));
    QVERIFY2(outcome.message().endsWith(commandAdvice()), qPrintable(outcome.message()));
    QCOMPARE(bytes, QByteArray("unverändert"));
}

// The check of one entry takes a shortcut for plain names of ASCII characters; on both sides of
// it, it finds what the export finds.
void TestAsmExport::checksAnEntryAsTheExportDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("function");

    const auto row = [](const char *name, const char16_t *text, const char16_t *function) {
        QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(function);
    };
    row("plain name", u"A", u"MessU");
    row("no routine", u"A", u"");
    row("placeholder typed", u"A", u"xxxxh");
    row("name with every name character", u"A", u"_.a?@$#~9");
    row("name with umlauts", u"A", u"Rück");
    row("name with a character without a byte", u"A", u"Mess\u0101");
    row("name with a control character", u"A", u"Mess\u0007U");
    row("register", u"A", u"ax");
    row("register in capitals", u"A", u"AX");
    row("numbered register", u"A", u"r8");
    row("longest register", u"A", u"xmm31");
    row("size", u"A", u"Byte");
    row("longest macro", u"A", u"sectalign");
    row("longer than a macro", u"A", u"sectalignx");
    row("macro of underscores", u"A", u"__FILE__");
    row("question mark alone", u"A", u"?");
    row("two operands", u"A", u"a, b");
    row("text of three characters", u"A", u"'abc'");
    row("number beyond a word", u"A", u"10000h");
    row("address", u"A", u"0F000h");
    row("escaped register", u"A", u"$ax");
    row("apostrophe as a byte", u"Don', 27h, 't", u"MessU");
    row("apostrophe left open", u"a'b", u"MessU");
    row("byte 0", u"x', 0, 'y", u"MessU");
    row("text with a character without a byte", u"\u0101", u"MessU");
    row("text with a control character", u"a\u0007", u"MessU");
}

void TestAsmExport::checksAnEntryAsTheExportDoes()
{
    QFETCH(QString, text);
    QFETCH(QString, function);
    MenuTree tree;
    const QString startKey = nextKey(QStringLiteral("."));
    MenuNode *start = tree.addChildTo(nullptr, startKey, QStringLiteral("Start"));
    MenuNode *node = tree.addChildTo(start, nextKey(startKey), text);
    QVERIFY(start && node);
    setFunctionTextOf(tree, node, function);

    const EntryFaults faults = entryFaults(node);
    QByteArray bytes;
    QStringList walkFaults;
    const Outcome outcome = encodeAsmFile(tree, bytes, &walkFaults);

    const QStringList expected = outcome ? walkFaults : walkFaults + QStringList{outcome.message()};
    QCOMPARE(faults.errors, expected);
    QCOMPARE(faults.withoutRoutine, function.trimmed().isEmpty() || function == u"xxxxh");
}

void TestAsmExport::reportsUnwritableFile()
{
    // The program directory is a folder that does not exist, so the file cannot be created.
    Workspace workspace({QStringLiteral("Start")}, QStringLiteral("fehlt"));

    const Outcome outcome = exportAsm(workspace.state);

    QVERIFY(!outcome);
    QVERIFY2(outcome.message().startsWith(QStringLiteral("Die Datei „")), qPrintable(outcome.message()));
    // The export must not help itself by creating the folder.
    QVERIFY(!QFileInfo::exists(workspace.directory.filePath(QStringLiteral("fehlt"))));
}

void TestAsmExport::replacesTheFileWhole()
{
    Workspace workspace(treeLinesOf(QStringLiteral("worked_example")));
    const QByteArray expected = readBytes(caseDirectory(QStringLiteral("worked_example"))
                                          + QStringLiteral("/expected.asm"));
    // The file in place is twice as long as the new one; writing over it without cutting it off
    // would leave the second half standing.
    writeBytes(workspace.asmFile(), expected + expected);

    QVERIFY(exportAsm(workspace.state));
    QCOMPARE(readBytes(workspace.asmFile()), expected);
    // The first export left its numbers in the tags; they must not alter what the second one
    // writes.
    QVERIFY(exportAsm(workspace.state));
    QCOMPARE(readBytes(workspace.asmFile()), expected);
}

// The assembler file a link to the menu file, as a user may have made it.
void TestAsmExport::refusesToWriteOverTheMenuFile()
{
    Workspace workspace({QStringLiteral("Start")});
    const QByteArray menu("1-Start|\r\n");
    // The file has to exist with known bytes before the link is made, so that any write through
    // the link can be seen.
    writeBytes(workspace.state.menuFile(), menu);
    // The link stands under the name of the assembler file and leads to the menu file. Where the
    // system does not allow one, the test is skipped rather than failed.
    if (!QFile::link(workspace.state.menuFile(), workspace.asmFile()))
        QSKIP("no symbolic links here");

    QCOMPARE(exportAsm(workspace.state).message(), u"Die Assemblerdatei „"_qs + workspace.asmFile()
                                                       + u"“ ist die Menüdatei selbst; sie bleibt, wie sie ist."_qs);
    // The message alone would not prove it: the bytes show that nothing was written before the
    // refusal.
    QCOMPARE(readBytes(workspace.state.menuFile()), menu);
}

void TestAsmExport::namesTheFileAfterTheMenuFile_data()
{
    QTest::addColumn<QString>("menuFile");
    QTest::addColumn<QString>("asmFile");

    QTest::newRow("extension") << QStringLiteral("/opt/geraet/Menü.txt") << QStringLiteral("/opt/geraet/Menü.asm");
    // Only the part after the last dot is replaced, so "menu.v2" stays whole.
    QTest::newRow("last dot of the name") << QStringLiteral("/opt/menu.v2.txt") << QStringLiteral("/opt/menu.v2.asm");
    // The dot belongs to the directory and must not be taken for an extension; the new one is
    // appended.
    QTest::newRow("no dot in the name") << QStringLiteral("/opt/geraet.1/Menü")
                                        << QStringLiteral("/opt/geraet.1/Menü.asm");
    // The path is not tidied: doubled slashes, "." and ".." come back as they were given.
    QTest::newRow("directory kept as given")
        << QStringLiteral("projekt//./alt/../Menü.txt") << QStringLiteral("projekt//./alt/../Menü.asm");
    QTest::newRow("name only") << QStringLiteral("Menü.txt") << QStringLiteral("Menü.asm");
}

void TestAsmExport::namesTheFileAfterTheMenuFile()
{
    QFETCH(QString, menuFile);
    QFETCH(QString, asmFile);

    QCOMPARE(asmFileName(menuFile), asmFile);
}

// An application object without a user interface is enough, since the tests work on the model and
// on files and open no window.
QTEST_GUILESS_MAIN(TestAsmExport)
#include "tst_asmexport.moc"
