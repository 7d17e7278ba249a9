#include "asmexport.h"
#include "asmoperand.h"
#include "asmtablesreader.h"
#include "entryfindings.h"
#include "tablecheck.h"
#include "tablecompare.h"
#include "goldencases.h"
#include "nasm.h"
#include "menutree.h"
#include "nodetag.h"
#include "testfiles.h"
#include "devicetables.h"
#include "windows1252.h"
#include "toolrun.h"

#include <QDir>
#include <QRandomGenerator>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>
#include <vector>

using namespace TestFiles;

// The exported tables as the device finds them in memory, assembled by NASM, and walked the way
// the device's menu code walks them.
namespace {

struct Tables
{
    QByteArray entrys;
    QByteArray text;
    QByteArray cmdPos;
    QByteArray cmd;
};

// The MenueCmd operands of the file, as the assembler splits them.
QStringList commandOperands(const QByteArray &exported)
{
    QStringList operands;
    bool inCommands = false;
    for (const QString &line : Windows1252::decode(exported).split(QStringLiteral("\r\n"))) {
        inCommands = line.startsWith(u"MenueCmd:") || (inCommands && line.trimmed().startsWith(u"DW"));
        if (!inCommands)
            continue;
        const QString rest = line.mid(line.indexOf(u"DW") + 2);
        for (const OperandList::Operand &operand : splitOperands(rest).operands)
            operands.append(operand.text.trimmed().toString());
    }
    return operands;
}

// Each routine's label becomes an address of its own, far above any menu number, so that a
// word the device finds tells which routine it runs.
QMap<QString, quint16> routineAddresses(const QByteArray &exported)
{
    QMap<QString, quint16> addresses;
    for (const QString &operand : commandOperands(exported)) {
        if (isPlainSymbol(operand) && !addresses.contains(operand))
            addresses.insert(operand, quint16(0xF000 + addresses.size()));
    }
    return addresses;
}

QByteArray assemblerSource(const QByteArray &exported)
{
    QByteArray source;
    const QMap<QString, quint16> addresses = routineAddresses(exported);
    for (auto label = addresses.begin(); label != addresses.end(); ++label)
        source += label.key().toLatin1() + " equ " + QByteArray::number(label.value()) + "\r\n";
    source += exported;
    source += "TablesEnd:\r\nDD MenueEntrys, MenueText, MenueCmdPos, MenueCmd\r\n";
    return source;
}

// Empty when the file assembles into tables without a word from NASM; else what NASM said.
QString assemble(const QByteArray &exported, Tables &tables)
{
    const Nasm::Result result = Nasm::assemble(assemblerSource(exported));
    // A warning means that NASM read something other than what was meant.
    if (!result.ok || !result.messages.isEmpty())
        return result.messages.isEmpty() ? QStringLiteral("nasm failed") : result.messages;

    const QByteArray &image = result.binary;
    const QByteArray labels = image.last(16);
    const auto labelAt = [&labels](int i) { return qFromLittleEndian<quint32>(labels.constData() + 4 * i); };
    const quint32 entrys = labelAt(0), text = labelAt(1), cmdPos = labelAt(2), cmd = labelAt(3);
    const quint32 end = quint32(image.size() - 16);
    tables.entrys = image.sliced(entrys, text - entrys);
    tables.text = image.sliced(text, cmdPos - text);
    tables.cmdPos = image.sliced(cmdPos, cmd - cmdPos);
    tables.cmd = image.sliced(cmd, end - cmd);
    return QString();
}

// Each menu's texts as the device finds them: menu i starts where the texts of the menus before
// it end, by their MenueEntrys values. Empty, with the first mismatch in fault, when a value
// sends the device to the wrong bytes.
QList<QByteArray> walkTexts(const Tables &tables, QString &fault)
{
    QList<QByteArray> menus;
    if (tables.entrys.size() != tables.cmdPos.size()) {
        fault = QStringLiteral("%1 text lengths, %2 entry counts").arg(tables.entrys.size()).arg(tables.cmdPos.size());
        return {};
    }
    qsizetype offset = 0;
    qsizetype entries = 0;
    for (qsizetype i = 0; i < tables.entrys.size(); ++i) {
        const auto length = quint8(tables.entrys[i]);
        const auto count = quint8(tables.cmdPos[i]);
        const QByteArray texts = tables.text.mid(offset, length);
        if (texts.size() != length || !texts.endsWith('\0') || texts.count('\0') != count) {
            fault = QStringLiteral("menu %1: MenueEntrys %2 and MenueCmdPos %3 at offset %4 give %5")
                        .arg(i)
                        .arg(length)
                        .arg(count)
                        .arg(offset)
                        .arg(QString::fromLatin1(texts.toHex(' ')));
            return {};
        }
        menus.append(texts);
        offset += length;
        entries += count;
    }
    if (offset != tables.text.size()) {
        fault = QStringLiteral("the text lengths add up to %1, MenueText holds %2 bytes")
                    .arg(offset)
                    .arg(tables.text.size());
        return {};
    }
    if (tables.cmd.size() != 2 * entries) {
        fault = QStringLiteral("%1 entries, MenueCmd holds %2 bytes").arg(entries).arg(tables.cmd.size());
        return {};
    }
    return menus;
}

// A piece of a node text as typed, and the bytes it puts into memory. A text may close its
// quote, list byte values and open it again.
struct Piece
{
    const char16_t *typed;
    QByteArray bytes;
};

const std::vector<Piece> &pieces()
{
    static const std::vector<Piece> all = {
        {u"Messen", "Messen"},
        {u"Größe", "Gr\xf6\xdf"
                   "e"},
        {u"Öl €", "\xd6l \x80"},
        {u"Licht ein-aus", "Licht ein-aus"},
        {u"Zeit:10", "Zeit:10"},
        {u"a , b", "a , b"},
        {u"x, 0Ah", "x, 0Ah"},
        {u"1, 00h", "1, 00h"},
        {u"\"Zitat\";%", "\"Zitat\";%"},
        {u"', 0Dh, 0Ah, '", "\r\n"},
        {u"', 0ah, '", "\n"},
        {u"', 0DH, '", "\r"},
        {u"', 13, '", "\r"},
        {u"',10,'", "\n"},
        {u"' , 0Dh , '", "\r"},
        {u"', 27h, '", "'"},
        {u"', 0FFh, 7, '", "\xff\x07"},
    };
    return all;
}

// A node text of up to four pieces, sometimes with an annotation after " :" that stays in the
// editor; short texts once a menu nears the 255 bytes of its text length.
QString nodeText(QRandomGenerator &random, qsizetype budget, QByteArray &bytes)
{
    QString text;
    bytes.clear();
    const int pieceCount = random.bounded(5);
    for (int i = 0; i < pieceCount; ++i) {
        const Piece &piece = pieces()[size_t(random.bounded(int(pieces().size())))];
        if (bytes.size() + piece.bytes.size() > budget)
            break;
        text += QString::fromUtf16(piece.typed);
        bytes += piece.bytes;
    }
    if (random.bounded(4) == 0)
        text += QStringLiteral(" :Hinweis %1").arg(random.bounded(100));
    return text;
}

// A menu tree of random shape, and what each menu's texts must assemble to, menu by menu in
// the order the device numbers them (breadth-first).
QList<QByteArray> generateMenu(MenuTree &tree, quint32 seed)
{
    QRandomGenerator random(seed);
    QString key;
    QList<QByteArray> menus;
    std::vector<std::pair<MenuNode *, int>> toFill = {{nullptr, 0}};
    for (size_t next = 0; next < toFill.size(); ++next) {
        const auto [parent, depth] = toFill[next];
        const int entries = 1 + random.bounded(depth == 0 ? 4 : 9);
        QByteArray menu;
        for (int i = 0; i < entries; ++i) {
            QByteArray bytes;
            const qsizetype budget = 255 - menu.size() - (entries - i);
            key = nextKey(key);
            MenuNode *node = tree.addChildTo(parent, key, nodeText(random, std::min<qsizetype>(budget, 40), bytes));
            menu += bytes + '\0';
            if (depth < 4 && random.bounded(3) == 0)
                toFill.emplace_back(node, depth + 1);
            else if (random.bounded(4) != 0)
                setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(random.bounded(50)));
        }
        menus.append(menu);
    }
    return menus;
}

// Pieces of display texts in every form the export takes, and the bytes each gives.
const std::vector<Piece> &cleanPieces()
{
    static const std::vector<Piece> all = {
        {u"Messen", "Messen"},
        {u"Größe €", "Gr\xf6\xdf"
                     "e \x80"},
        {u"', 0x0D, '", "\r"},
        {u"', $0A, '", "\n"},
        {u"', 1101b, '", "\r"},
        {u"', 15q, '", "\r"},
        {u"', -1, '", "\xff"},
        {u"', 2*5, '", "\n"},
        {u"', 0Dh+0, '", "\r"},
        {u"', (13), '", "\r"},
        {u"', ~0F2h, '", "\r"},
        {u"', \"B\", '", "B"},
        {u"', \"\", '", ""},
        {u"', `\\n`, '", "\n"},
        {u"', \"a'b\", '", "a'b"},
        {u"', `a'b`, '", "a'b"},
        {u"', 'x' + 1, '", "y"},
        {u"', 27h, '", "'"},
    };
    return all;
}

// Function texts in every form the export takes; the names other than RoutineN are defined by
// cleanDefinitions, so that each sum stays a word.
const char16_t *const cleanCommands[] = {
    u"Base+2",          u"Base+Top", u"(Base)",  u"Base<<1",        u"Top-2",         u"Base | 1",     u"$ax",
    u"0F000h",          u"0xF001",   u"$0F002",  u"'zz'",           u"0F00h*10h+3",   u"  Base + 4  ", u"Rück",
    u"Base-Top+0F100h", u"-Base",    u"Top / 2", u"1 ? Base : Top", u"Base & 0FFFFh", u"`\\x7f\\xff`",
};
const QByteArray cleanDefinitions = "Base equ 2000h\r\nTop equ 3000h\r\n$ax equ 4000h\r\n";

// A menu tree of random shape whose every entry the export takes and the check passes
// silently: every command a routine, no text wider than any display.
void generateCleanMenu(MenuTree &tree, quint32 seed)
{
    QRandomGenerator random(seed);
    QString key;
    std::vector<std::pair<MenuNode *, int>> toFill = {{nullptr, 0}};
    for (size_t next = 0; next < toFill.size(); ++next) {
        const auto [parent, depth] = toFill[next];
        const int entries = 1 + random.bounded(depth == 0 ? 4 : 9);
        qsizetype length = 0;
        for (int i = 0; i < entries; ++i) {
            QString text = QStringLiteral("E%1").arg(i);
            qsizetype bytes = text.size();
            for (int piece = random.bounded(3); piece > 0; --piece) {
                const Piece &chosen = cleanPieces()[size_t(random.bounded(int(cleanPieces().size())))];
                if (length + bytes + chosen.bytes.size() + (entries - i) * 4 > 250)
                    break;
                text += QString::fromUtf16(chosen.typed);
                bytes += chosen.bytes.size();
            }
            length += bytes + 1;
            key = nextKey(key);
            MenuNode *node = tree.addChildTo(parent, key, text);
            if (depth < 4 && random.bounded(3) == 0)
                toFill.emplace_back(node, depth + 1);
            else if (random.bounded(3) == 0)
                setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(random.bounded(50)));
            else
                setFunctionTextOf(tree, node,
                                  QString::fromUtf16(cleanCommands[random.bounded(int(std::size(cleanCommands)))]));
        }
    }
}

// The device's menu code on the assembled tables alone: a menu's texts start at the sum of
// the text lengths before it, its commands at the sum of the entry counts before it, and a
// word not above the number of menus opens that menu.
class Device
{
public:
    explicit Device(const Tables &tables) : m_tables(tables)
    {
        qsizetype text = 0, command = 0;
        for (qsizetype menu = 0; menu < tables.entrys.size(); ++menu) {
            m_textOffsets.push_back(text);
            m_commandOffsets.push_back(command);
            text += quint8(tables.entrys[menu]);
            command += menu < tables.cmdPos.size() ? quint8(tables.cmdPos[menu]) : 0;
        }
    }

    int menuCount() const { return int(m_tables.entrys.size()); }

    // Its entry count's texts, each up to its 00h; nothing when one runs past MenueText.
    std::optional<QList<QByteArray>> texts(int menu) const
    {
        QList<QByteArray> texts;
        qsizetype position = m_textOffsets[size_t(menu)];
        for (int entry = 0; entry < quint8(m_tables.cmdPos[menu]); ++entry) {
            const qsizetype end = m_tables.text.indexOf('\0', position);
            if (end < 0)
                return std::nullopt;
            texts.append(m_tables.text.sliced(position, end - position));
            position = end + 1;
        }
        return texts;
    }

    std::optional<quint16> word(int menu, int entry) const
    {
        const qsizetype index = m_commandOffsets[size_t(menu)] + entry;
        if (2 * index + 1 >= m_tables.cmd.size())
            return std::nullopt;
        return qFromLittleEndian<quint16>(m_tables.cmd.constData() + 2 * index);
    }

    bool opensMenu(quint16 word) const { return word <= menuCount(); }

    // Whether the device walks anything wrong: a menu whose texts are not its entry count of
    // texts within its text length, words and entries that do not add up, or a menu opened
    // from inside itself, twice, not at all, or one that does not exist.
    bool walksWrong() const
    {
        qsizetype entries = 0;
        for (int menu = 0; menu < menuCount(); ++menu) {
            const QByteArray own = m_tables.text.mid(m_textOffsets[size_t(menu)], quint8(m_tables.entrys[menu]));
            if (own.size() != quint8(m_tables.entrys[menu]) || (!own.isEmpty() && !own.endsWith('\0'))
                || own.count('\0') != quint8(m_tables.cmdPos[menu]))
                return true;
            entries += quint8(m_tables.cmdPos[menu]);
        }
        if (m_tables.entrys.size() != m_tables.cmdPos.size() || m_tables.cmd.size() != 2 * entries)
            return true;
        std::vector<int> parent(size_t(menuCount()), -2);
        parent[0] = -1;
        std::vector<int> order{0};
        for (size_t next = 0; next < order.size(); ++next) {
            const int menu = order[next];
            for (int entry = 0; entry < quint8(m_tables.cmdPos[menu]); ++entry) {
                const quint16 target = *word(menu, entry);
                if (!opensMenu(target))
                    continue;
                if (target == 0 || target >= menuCount() || parent[target] != -2)
                    return true;
                parent[target] = menu;
                order.push_back(target);
            }
        }
        return int(order.size()) != menuCount();
    }

private:
    const Tables &m_tables;
    std::vector<qsizetype> m_textOffsets;
    std::vector<qsizetype> m_commandOffsets;
};

constexpr int walkColumns = 48;
constexpr int walkRows = 12;

// What --walk prints for the keys it is given, worked out from the device, and the keys that
// open every menu the device reaches and run every routine: down and enter on each entry, and
// back out of each submenu.
struct ExpectedWalk
{
    const Device &device;
    const QMap<quint16, QString> &routines;
    QStringList keys;
    QString output;
    std::vector<bool> visited;

    void screen(const char *key, int menu, int cursor, const QStringList &path, const QString &status)
    {
        output += QStringLiteral("-- %1 --\n").arg(QString::fromLatin1(key));
        output += (path.isEmpty() ? QStringLiteral("Hauptmenü")
                                  : QStringLiteral("Menü %1: %2").arg(menu).arg(path.join(QStringLiteral(" > "))))
                  + u'\n';
        const QString border = QStringLiteral("  +") + QString(walkColumns, u'-') + QStringLiteral("+\n");
        output += border;
        const QList<QByteArray> texts = *device.texts(menu);
        for (int row = 0; row < walkRows; ++row) {
            const QString text = row < texts.size() ? deviceText(texts[row].left(walkColumns)) : QString();
            output += (row < texts.size() && row == cursor ? QStringLiteral("> |") : QStringLiteral("  |"))
                      + text.leftJustified(walkColumns) + QStringLiteral("|\n");
        }
        output += border;
        if (!status.isEmpty())
            output += status + u'\n';
    }

    void press(const char *key, int menu, int cursor, const QStringList &path, const QString &status = QString())
    {
        keys.append(QString::fromLatin1(key));
        screen(key, menu, cursor, path, status);
    }

    void visit(int menu, const QStringList &path)
    {
        visited[size_t(menu)] = true;
        const QList<QByteArray> texts = *device.texts(menu);
        for (int entry = 0; entry < texts.size(); ++entry) {
            if (entry > 0)
                press("down", menu, entry, path);
            const quint16 word = *device.word(menu, entry);
            if (!device.opensMenu(word)) {
                // A routine is a label, or a number as the edits write one.
                const QString routine = routines.value(
                    word, QStringLiteral("0%1h").arg(QString::number(word, 16).toUpper().rightJustified(4, u'0')));
                press("enter", menu, entry, path,
                      routine == noRoutineCommand ? QStringLiteral("Enter: keine Routine (xxxxh).")
                                                  : QStringLiteral("Enter: springt die Routine %1 an.").arg(routine));
                continue;
            }
            // A menu that does not exist, or whose texts run out of MenueText, is left alone.
            if (word >= device.menuCount() || !device.texts(word))
                continue;
            const QStringList inner = path + QStringList{deviceText(texts[entry])};
            press("enter", word, 0, inner);
            if (!visited[word])
                visit(word, inner);
            press("back", menu, entry, path);
        }
    }
};

ToolRun runMenu2asm(const QStringList &arguments)
{
    return runTool(QStringLiteral(MENU2ASM_PATH), arguments);
}

// Hand edits of an exported file: the first ones leave the tables as they were, the others
// change what the device finds.
struct HandEdit
{
    const char *name;
    bool changesTables;
    QByteArray (*edit)(const QByteArray &);
    // What --check must say of it, where it changes the tables.
    const char16_t *error = u"";
};

QList<QByteArray> fileLines(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray file;
    for (const QByteArray &line : lines)
        file += line + "\r\n";
    return file;
}

// The menu numbers in the DW lines written another way, through write.
QByteArray rewriteMenuNumbers(const QByteArray &file, QString (*write)(int))
{
    static const QRegularExpression menuNumber(QStringLiteral("\\b([0-9A-F]{4})h\\b"));
    QList<QByteArray> lines = fileLines(file);
    for (QByteArray &line : lines) {
        if (line.mid(20, 3) != "DW " && !line.startsWith("MenueCmd:"))
            continue;
        QString text = QString::fromLatin1(line);
        QString rewritten;
        qsizetype last = 0;
        for (const QRegularExpressionMatch &match : menuNumber.globalMatch(text)) {
            rewritten += text.mid(last, match.capturedStart() - last) + write(match.captured(1).toInt(nullptr, 16));
            last = match.capturedEnd();
        }
        line = (rewritten + text.mid(last)).toLatin1();
    }
    return joinLines(lines);
}

// The lines of one table after its label joined into the label's line.
QByteArray joinTable(const QByteArray &file, const QByteArray &label)
{
    QList<QByteArray> lines = fileLines(file);
    QList<QByteArray> joined;
    for (const QByteArray &line : lines) {
        const bool continues = !joined.isEmpty() && joined.last().startsWith(label) && line.mid(20, 3).endsWith(' ')
                               && line.size() > 23 && line.first(20).trimmed().isEmpty();
        if (continues)
            joined.last() += ", " + line.mid(23);
        else
            joined.append(line);
    }
    return joinLines(joined);
}

const HandEdit handEdits[] =
    {
        {"as exported", false, [](const QByteArray &file) { return file; }},
        {"menu numbers in decimal", false,
         [](const QByteArray &file) { return rewriteMenuNumbers(file, [](int n) { return QString::number(n); }); }},
        {"menu numbers as expressions", false,
         [](const QByteArray &file) {
    return rewriteMenuNumbers(file, [](int n) { return QStringLiteral("0x%1 * 2 - (%2)").arg(n, 0, 16).arg(n); });
         }},
        {"a comment on every line", false,
         [](const QByteArray &file) {
    QList<QByteArray> lines = fileLines(file);
    for (QByteArray &line : lines)
        line += " ; Kommentar, mit 'Komma'";
    return joinLines(lines);
         }},
               {"all commands on one line", false, [](const QByteArray &file) { return joinTable(file, "MenueCmd:"); }},
               {"all texts on one line", false, [](const QByteArray &file) { return joinTable(file, "MenueText:"); }},
               {"the first text length one more", true,
                [](const QByteArray &file) {
    QList<QByteArray> lines = fileLines(file);
    for (QByteArray &line : lines) {
        if (!line.startsWith("MenueEntrys:"))
            continue;
        const qsizetype end = line.indexOf('h', 23);
        line = line.first(23) + "0" + QByteArray::number(line.mid(23, end - 23).toInt(nullptr, 16) + 1, 16)
               + line.mid(end);
    }
    return joinLines(lines);
                },
                u"Hauptmenü: MenueEntrys gibt "},
    {"submenu 1 opens menu 2", true,
     [](const QByteArray &file) {
    QByteArray edited = file;
    const qsizetype first = edited.indexOf("DW 0001h");
    if (first >= 0 && file.contains("0002h"))
        edited.replace(first, 8, "DW 0002h");
    return edited;
     },
     u"Menü 1 wird von keinem Eintrag geöffnet"},
    {"a word more in the first menu", true,
     [](const QByteArray &file) {
    QByteArray edited = file;
    const qsizetype line = edited.indexOf("MenueCmd:");
    edited.insert(edited.indexOf('\r', line), ", 0EEEEh");
    return edited;
     },
     u"Hauptmenü: die Zeile hat "},
    };
} // namespace

class TestAssembledTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenTablesLeadToTheirTexts_data();
    void goldenTablesLeadToTheirTexts();
    void generatedTablesHoldTheirTexts_data();
    void generatedTablesHoldTheirTexts();
    void deviceWalksAsTheToolShows_data();
    void deviceWalksAsTheToolShows();
    void cleanExportsPassTheirOwnCheck_data();
    void cleanExportsPassTheirOwnCheck();
};

void TestAssembledTables::initTestCase()
{
    QVERIFY2(!Nasm::program().isEmpty(), "nasm is not installed; ./dev.sh test installs it (Debian package nasm)");
}

void TestAssembledTables::goldenTablesLeadToTheirTexts_data()
{
    QTest::addColumn<QString>("asmFile");
    const QDir cases(QStringLiteral(EXPORT_TEST_CASES));
    for (const QString &name : GoldenCases::names(cases.path()))
        QTest::newRow(qPrintable(name)) << cases.filePath(name + QStringLiteral("/expected.asm"));
}

void TestAssembledTables::goldenTablesLeadToTheirTexts()
{
    QFETCH(QString, asmFile);
    Tables tables;
    const QString assembled = assemble(readBytes(asmFile), tables);
    QVERIFY2(assembled.isEmpty(), qPrintable(assembled));

    QString fault;
    const QList<QByteArray> menus = walkTexts(tables, fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!menus.isEmpty());
}

void TestAssembledTables::generatedTablesHoldTheirTexts_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 100; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestAssembledTables::generatedTablesHoldTheirTexts()
{
    QFETCH(quint32, seed);
    MenuTree tree;
    const QList<QByteArray> expected = generateMenu(tree, seed);
    QByteArray exported;
    const Outcome outcome = encodeAsmFile(tree, exported);
    QVERIFY2(outcome, qPrintable(outcome.message()));

    Tables tables;
    const QString assembled = assemble(exported, tables);
    QVERIFY2(assembled.isEmpty(), qPrintable(assembled));

    QString fault;
    const QList<QByteArray> menus = walkTexts(tables, fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(menus, expected);
}

void TestAssembledTables::deviceWalksAsTheToolShows_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("edit");
    for (quint32 seed = 1; seed <= 100; ++seed) {
        // Every export as it is; the hand edits on a quarter of them.
        for (int edit = 0; edit < int(std::size(handEdits)); ++edit) {
            if (edit == 0 || seed % 4 == 0)
                QTest::addRow("seed %u, %s", seed, handEdits[edit].name) << seed << edit;
        }
    }
}

// The tool's walk shows every screen the device shows, from the bytes NASM makes of the file,
// and its check finds an error exactly where the device walks something wrong.
void TestAssembledTables::deviceWalksAsTheToolShows()
{
    QFETCH(quint32, seed);
    QFETCH(int, edit);
    MenuTree tree;
    generateMenu(tree, seed);
    QByteArray exported;
    QVERIFY(encodeAsmFile(tree, exported));
    const QByteArray file = handEdits[edit].edit(exported);
    if (handEdits[edit].changesTables && file == exported)
        QSKIP("the menu has nothing to edit this way");

    Tables tables;
    const QString assembled = assemble(file, tables);
    QVERIFY2(assembled.isEmpty(), qPrintable(assembled));
    const Device device(tables);
    QMap<quint16, QString> routines;
    const QMap<QString, quint16> addresses = routineAddresses(file);
    for (auto label = addresses.begin(); label != addresses.end(); ++label)
        routines.insert(label.value(), label.key());

    QTemporaryDir directory;
    const QString asmFile = directory.filePath(QStringLiteral("Menü.asm"));
    writeBytes(asmFile, file);

    const ToolRun check = runMenu2asm({QStringLiteral("--check"), asmFile});
    QVERIFY2(check.outputText().contains(QStringLiteral(": Fehler: ")) == device.walksWrong(),
             qPrintable(check.outputText()));
    QCOMPARE(check.exitCode, device.walksWrong() ? 1 : 0);
    QCOMPARE(device.walksWrong(), handEdits[edit].changesTables);
    QVERIFY2(check.outputText().contains(QString::fromUtf16(handEdits[edit].error)), qPrintable(check.outputText()));

    ExpectedWalk expected{device, routines, {}, {}, std::vector<bool>(size_t(device.menuCount()), false)};
    if (!device.texts(0))
        return;
    expected.screen("Anfang", 0, 0, {}, QString());
    expected.visit(0, {});
    const ToolRun walk = runMenu2asm({QStringLiteral("--walk"), asmFile, QStringLiteral("--display"),
                                      QStringLiteral("%1x%2").arg(walkColumns).arg(walkRows), QStringLiteral("--keys"),
                                      expected.keys.join(u' ')});
    QCOMPARE(walk.exitCode, 0);
    QCOMPARE(walk.outputText(), expected.output);
}

void TestAssembledTables::cleanExportsPassTheirOwnCheck_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 200; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Whatever the export writes of a clean menu, NASM assembles without a word, and the check finds
// nothing in it, in the menu file, or between the two.
void TestAssembledTables::cleanExportsPassTheirOwnCheck()
{
    QFETCH(quint32, seed);
    MenuTree tree;
    generateCleanMenu(tree, seed);
    QByteArray exported;
    const Outcome outcome = encodeAsmFile(tree, exported);
    QVERIFY2(outcome, qPrintable(outcome.message()));

    const Nasm::Result nasm = Nasm::assemble(cleanDefinitions + assemblerSource(exported));
    QVERIFY2(nasm.ok && nasm.messages.isEmpty(), qPrintable(nasm.messages));

    DeviceTables tables;
    const Outcome read = readDeviceTables(exported, tables);
    QVERIFY2(read, qPrintable(read.message()));
    QStringList findings;
    for (const Finding &finding : checkTables(tables))
        findings.append(finding.message);
    for (const Finding &finding : menuFileFindings(tree, 0))
        findings.append(finding.message);
    QCOMPARE(findings, QStringList());
    // Written with other line ends and a comment of its own, the device finds the same tables.
    DeviceTables respelled;
    QVERIFY(readDeviceTables("; von Hand\n" + QByteArray(exported).replace("\r\n", "\n"), respelled));
    QCOMPARE(compareTables(tables, respelled, QStringLiteral("Menü.asm")).result, TableComparison::Result::Same);
}

QTEST_GUILESS_MAIN(TestAssembledTables)
#include "tst_assembledtables.moc"
