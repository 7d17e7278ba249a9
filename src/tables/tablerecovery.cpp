#include "tablerecovery.h"

#include "asmexport.h"
#include "bytebuffer.h"
#include "bytelist.h"
#include "hexformat.h"
#include "tablecheck.h"
#include "menureach.h"
#include "menufile.h"
#include "menutree.h"
#include "nodetag.h"
#include "filefailure.h"
#include "windows1252.h"

#include <QLocale>

#include <algorithm>
#include <deque>

namespace {

constexpr int noSubmenu = -1;

// Per menu and entry, the menu that the entry opens, or noSubmenu.
using Submenus = std::vector<std::vector<int>>;

Submenus emptySubmenus(const DeviceTables &tables)
{
    Submenus submenus(size_t(tables.completeMenuCount()));
    for (size_t menu = 0; menu < submenus.size(); ++menu)
        submenus[menu].assign(size_t(tables.entryCount(int(menu))), noSubmenu);
    return submenus;
}

// The export gives submenus the numbers 1, 2, 3 … in the order their commands stand, each in
// a menu before its own. A routine of the same value can only be told apart by that order;
// where both are possible, either gives the same file.
bool followExportOrder(const DeviceTables &tables, Submenus &submenus)
{
    const int menuCount = tables.completeMenuCount();
    int expected = 1;
    for (int menu = 0; menu < menuCount && expected < menuCount; ++menu) {
        if (menu >= expected)
            return false;
        for (qsizetype entry = 0; entry < tables.entryCount(menu) && expected < menuCount; ++entry) {
            const MenuCommand *command = tables.commandAt(menu, entry);
            if (!command->isNumber || command->value != expected)
                continue;
            submenus[size_t(menu)][size_t(entry)] = expected++;
        }
    }
    return expected == menuCount;
}

// Gives the first menu that the device never reaches from menu 0, or 0 when it reaches all.
int followDevice(const DeviceTables &tables, Submenus &submenus)
{
    const MenuReach reach(tables);
    for (int menu = 1; menu < tables.completeMenuCount(); ++menu) {
        if (!reach.isReached(menu))
            return menu;
        submenus[size_t(reach.parentMenu(menu))][size_t(reach.parentEntry(menu))] = menu;
    }
    return 0;
}

// The tables must describe menus that the export could have written: as many text lengths as
// entry counts, in each menu one 00h-terminated text per entry, and a word for every entry.
Outcome checkShape(const DeviceTables &tables)
{
    const int menus = tables.completeMenuCount();
    if (menus == 0 || tables.menueEntrys.size() != tables.menueCmdPos.size())
        return Outcome::failure(QStringLiteral("Die Tabellen beschreiben verschieden viele Menüs."));
    if (qsizetype(tables.menueCmd.size()) != tables.commandOffsets[size_t(menus)])
        return Outcome::failure(QStringLiteral("MenueCmd hat nicht für jeden Eintrag ein Kommando."));
    if (tables.textOffsets[size_t(menus)] != tables.menueText.size())
        return Outcome::failure(QStringLiteral("Die Textlängen ergeben nicht die Länge von MenueText."));
    for (int menu = 0; menu < menus; ++menu) {
        const QByteArrayView bytes =
            QByteArrayView(tables.menueText).sliced(tables.textOffsets[size_t(menu)], quint8(tables.menueEntrys[menu]));
        const qsizetype texts = std::count(bytes.begin(), bytes.end(), '\0');
        if (!bytes.endsWith('\0') || texts != tables.entryCount(menu))
            return Outcome::failure(QStringLiteral("Zeile %1: Menü %2 hat nicht zu jedem Kommando einen mit 00h "
                                                   "beendeten Text.")
                                        .arg(tables.textLineAt(tables.textOffsets[size_t(menu)]))
                                        .arg(menu));
    }
    return Outcome::success();
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Behind a closing quote, the operand that ends an entry: ", 00h" with any blanks, any number
// of zeros, "h" or none. Gives the position behind it and its comma, or -1.
qsizetype endOfTerminator(QStringView operands, qsizetype afterQuote)
{
    qsizetype i = afterQuote;
    const qsizetype size = operands.size();
    while (i < size && isBlank(operands[i]))
        ++i;
    if (i == size || operands[i] != u',')
        return -1;
    ++i;
    while (i < size && isBlank(operands[i]))
        ++i;
    const qsizetype zeros = i;
    while (i < size && operands[i] == u'0')
        ++i;
    if (i == zeros)
        return -1;
    if (i < size && (operands[i] == u'h' || operands[i] == u'H'))
        ++i;
    while (i < size && isBlank(operands[i]))
        ++i;
    if (i == size)
        return i;
    return operands[i] == u',' ? i + 1 : -1;
}

// A display text that gives bytes: printable runs quoted, everything else (and "'" and "|",
// which neither a quoted text nor the menu file can hold) as byte values.
QString displayTextOf(const QByteArray &bytes, DisplayCharset charset)
{
    QString element = QStringLiteral("'");
    bool quoted = true;
    for (const char byte : bytes) {
        const auto value = quint8(byte);
        // On a display of a character ROM, a character that the menu file holds and that the
        // export writes as this code again.
        const QChar shown = DisplayCharsets::shown(charset, value);
        const DisplayCharsets::Code code = DisplayCharsets::codeOf(charset, shown);
        const bool kept = charset == DisplayCharset::Windows1252
                              ? true
                              : code.code == value && code.exact
                                    && DisplayCharsets::codeOf(DisplayCharset::Windows1252, shown).code >= 0;
        if (value >= 0x20 && byte != '\'' && byte != '|' && kept && shown != u'\'' && shown != u'|') {
            if (!quoted)
                element += QStringLiteral(", '");
            quoted = true;
            element += shown;
            continue;
        }
        element += quoted ? QStringLiteral("', ") : QStringLiteral(", ");
        quoted = false;
        const QString digits = formatHex(value, QStringLiteral("B"));
        element += (digits.front().isLetter() ? QStringLiteral("0") : QString()) + digits + u'h';
    }
    element += quoted ? QStringLiteral("'") : QStringLiteral(", ''");
    return element.sliced(1, element.size() - 2);
}

// The display texts of one menu as they stand in its line, so that the export writes the line
// again, as views into line, which holds the line decoded; a text that is not written the way
// the export writes it is rebuilt from its bytes and kept in rebuilt.
std::vector<QStringView> displayTexts(const DeviceTables &tables, int menu, QString &line, std::deque<QString> &rebuilt)
{
    // The menu's own line, where it has one to itself; else every text is rebuilt.
    const qsizetype offset = tables.textOffsets[size_t(menu)];
    const qsizetype size = quint8(tables.menueEntrys[menu]);
    const auto textLine = std::lower_bound(tables.textLines.begin(), tables.textLines.end(), offset,
                                           [](const MenuTextLine &l, qsizetype o) { return l.offset < o; });
    const bool ownLine = textLine != tables.textLines.end() && textLine->offset == offset && textLine->size == size;
    const QByteArrayView lineBytes = QByteArrayView(tables.menueText).sliced(offset, size);
    line.resize(ownLine ? textLine->operands.size() : 0);
    if (ownLine)
        Windows1252::decodeTo(line.data(), textLine->operands);
    const QStringView operands = line;
    std::vector<QStringView> texts;
    qsizetype position = 0;
    qsizetype byteStart = 0;
    // Written for a character ROM, every text is rebuilt in the characters its codes show.
    bool inStep = ownLine && tables.charset == DisplayCharset::Windows1252;
    while (byteStart < lineBytes.size()) {
        const qsizetype byteEnd = lineBytes.indexOf('\0', byteStart);
        const QByteArrayView entryBytes = lineBytes.sliced(byteStart, byteEnd - byteStart);
        byteStart = byteEnd + 1;
        while (inStep && position < operands.size() && isBlank(operands[position]))
            ++position;
        inStep = inStep && position < operands.size() && operands[position] == u'\'';
        qsizetype found = -1;
        for (qsizetype quote = position + 1; inStep && found < 0; ++quote) {
            quote = operands.indexOf(u'\'', quote);
            if (quote < 0)
                break;
            const qsizetype next = endOfTerminator(operands, quote + 1);
            if (next < 0)
                continue;
            const QStringView element = operands.sliced(position, quote + 1 - position);
            const QStringView inner = element.sliced(1, element.size() - 2);
            if (inner.contains(u'|'))
                break;
            // A single quoted text gives one byte per character.
            if (!inner.contains(u'\'') ? inner.size() == entryBytes.size()
                                       : assembleByteList(element).bytes == entryBytes) {
                texts.push_back(inner);
                found = next;
            }
        }
        if (found < 0) {
            inStep = false;
            rebuilt.push_back(displayTextOf(entryBytes.toByteArray(), tables.charset));
            texts.push_back(rebuilt.back());
        }
        position = found;
    }
    return texts;
}

// A node text whose display text is text: one that holds " :" keeps it only with an
// annotation of its own behind it.
void appendNodeText(QString &text, QStringView displayText)
{
    text += displayText;
    if (displayText.contains(u" :"))
        text += u" :";
}

// The function text of an entry without a submenu, decoded into text: none for the routine
// the export writes for an entry that has none.
QStringView functionTextOf(const MenuCommand *command, QString &text)
{
    const bool routine = command && !(QLatin1StringView(command->text) == noRoutineCommand);
    text.resize(routine ? command->text.size() : 0);
    if (routine)
        Windows1252::decodeTo(text.data(), command->text);
    return text;
}

struct Level
{
    int menu;
    qsizetype entry;
    qsizetype outlinePrefixSize; // of the submenu node's outline number and ".", or 0
    MenuNode *parent;
    std::vector<QStringView> texts;
};

// Walks the recovered tree in the order of its lines: line is called with each entry's
// outline number, node text, the command when the entry is no submenu, else nullptr, and
// its parent, and gives back the entry's node, or nullptr. The outline numbers share one
// text, so that a chain of many levels costs no number per level.
template <typename Line>
void walkRecoveredLines(const DeviceTables &tables, const Submenus &submenus, std::deque<QString> &rebuilt, Line &&line)
{
    QString outline;
    std::vector<Level> levels;
    // The texts of a level point into its menu's text line, decoded into a string kept for
    // each depth: a level's string is filled again only once the level is done.
    std::deque<QString> lines;
    const auto pushLevel = [&](int menu, qsizetype outlinePrefixSize, MenuNode *parent) {
        const size_t depth = levels.size();
        if (lines.size() <= depth)
            lines.emplace_back();
        Level &level = levels.emplace_back(Level{menu, 0, outlinePrefixSize, parent, {}});
        level.texts = displayTexts(tables, menu, lines[depth], rebuilt);
    };
    pushLevel(0, 0, nullptr);
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.entry >= tables.entryCount(level.menu)) {
            levels.pop_back();
            continue;
        }
        const qsizetype entry = level.entry++;
        outline.truncate(level.outlinePrefixSize);
        appendNumber(outline, entry + 1);
        const int submenu = submenus[size_t(level.menu)][size_t(entry)];
        const MenuCommand *command = submenu == noSubmenu ? tables.commandAt(level.menu, entry) : nullptr;
        MenuNode *node = line(QStringView(outline), level.texts[size_t(entry)], command, level.parent);
        if (submenu != noSubmenu) {
            outline += u'.';
            // levels may move; level is not used past this point.
            pushLevel(submenu, outline.size(), node);
        }
    }
}

// The lines of the recovered menu file, written in one walk straight into bytes, as
// encodeMenuFile would write the tree they make; an entry that the file cannot hold stops the
// writing. Outline numbers grow with the depth, so a chain of a few thousand levels in a small
// assembler file gives a menu file of gigabytes: past byteLimit the lines are only counted.
struct RecoveredLines
{
    qint64 size = 0;
    // False for a file that encodeMenuFile would refuse.
    bool storable = true;
};

RecoveredLines writeRecoveredLines(const DeviceTables &tables, const Submenus &submenus, std::deque<QString> &rebuilt,
                                   qint64 byteLimit, ByteBuffer &bytes)
{
    MenuFileLineWriter lines(bytes);
    RecoveredLines written;
    QString annotated;
    QString functionText;
    walkRecoveredLines(tables, submenus, rebuilt,
                       [&](QStringView outline, QStringView displayText, const MenuCommand *command, MenuNode *) {
        QStringView nodeText = displayText;
        if (displayText.contains(u" :")) {
            annotated.resize(0);
            appendNodeText(annotated, displayText);
            nodeText = annotated;
        }
        const QStringView function = functionTextOf(command, functionText);
        written.size += outline.size() + 1 + nodeText.size() + 1 + function.size() + 2;
        if (written.size <= byteLimit && written.storable)
            written.storable = lines.append(outline, nodeText, function);
        return static_cast<MenuNode *>(nullptr);
    });
    written.storable = written.storable && !lines.looksLikeUtf8();
    return written;
}

// The recovered tree, for the refusal of a file that writeRecoveredLines found unstorable:
// "speichern" of it is refused, and says why, naming the entry.
Outcome refusedAsSaveRefusesIt(const DeviceTables &tables, const Submenus &submenus)
{
    MenuTree tree;
    std::deque<QString> rebuilt;
    QString key;
    QString nodeText;
    QString functionText;
    walkRecoveredLines(tables, submenus, rebuilt,
                       [&](QStringView outline, QStringView displayText, const MenuCommand *command, MenuNode *parent) {
        key.clear();
        key += u'.';
        key += outline;
        nodeText.clear();
        appendNodeText(nodeText, displayText);
        MenuNode *node = tree.addChildTo(parent, key, nodeText);
        if (const QStringView function = functionTextOf(command, functionText); !function.isEmpty())
            setFunctionTextOf(tree, node, function.toString());
        return node;
    });
    QByteArray bytes;
    Outcome encoded = encodeMenuFile(tree, bytes);
    Q_ASSERT(!encoded);
    return encoded;
}

} // namespace

Outcome recoverMenuFile(const DeviceTables &tables, QByteArray &menuFile, QStringList &notes, qint64 byteLimit)
{
    if (Outcome shape = checkShape(tables); !shape)
        return shape;
    Submenus submenus = emptySubmenus(tables);
    if (!followExportOrder(tables, submenus)) {
        const std::vector<Finding> findings = checkTables(tables);
        for (const Finding &finding : findings) {
            if (finding.severity == Finding::Severity::Error)
                return Outcome::failure(QStringLiteral("Die Tabellen ergeben keinen Menübaum: %1").arg(finding.message));
        }
        submenus = emptySubmenus(tables);
        if (const int unreached = followDevice(tables, submenus))
            return Outcome::failure(QStringLiteral("Die Tabellen ergeben keinen Menübaum: Menü %1 erreicht das Gerät "
                                                   "von Menü 0 aus nie.")
                                        .arg(unreached));
    }

    // The file is written as "speichern" writes the tree it makes, with the same refusals: a
    // file whose bytes looked like UTF-8 would not read back as it was.
    std::deque<QString> rebuilt;
    RecoveredLines written;
    ByteBuffer bytes;
    if (Outcome outcome = refusedWhenOutOfMemory([&] {
            // About a line's outline number, separators and line end for each entry.
            constexpr qsizetype besidesTexts = 16;
            bytes.reserve(std::min<qint64>(byteLimit,
                                           tables.menueText.size() + qsizetype(tables.menueCmd.size()) * besidesTexts));
            written = writeRecoveredLines(tables, submenus, rebuilt, byteLimit, bytes);
            return Outcome::success();
        });
        !outcome)
        return outcome;
    if (written.size > byteLimit)
        return Outcome::failure(
            QStringLiteral("Die Menüdatei wird nicht geschrieben: Sie wäre %1 Bytes groß, größer "
                           "als %2, und ließe sich nicht mehr laden.")
                .arg(QLocale(QLocale::German).toString(written.size), FileFailure::byteBound(byteLimit)));
    if (!written.storable)
        return refusedAsSaveRefusesIt(tables, submenus);
    menuFile = bytes.take();

    if (tables.handComments > 0)
        notes.append(QStringLiteral("%1 der Assemblerdatei %2 nicht in der Menüdatei.")
                         .arg(tables.handComments == 1 ? QStringLiteral("1 Kommentar")
                                                       : QStringLiteral("%1 Kommentare").arg(tables.handComments),
                              tables.handComments == 1 ? QStringLiteral("steht") : QStringLiteral("stehen")));
    qsizetype respelled = 0;
    for (int menu = 0; menu < tables.completeMenuCount(); ++menu) {
        for (qsizetype entry = 0; entry < tables.entryCount(menu); ++entry) {
            if (submenus[size_t(menu)][size_t(entry)] != noSubmenu
                && !tables.commandAt(menu, entry)->isWrittenAsMenuNumber())
                ++respelled;
        }
    }
    if (respelled > 0)
        notes.append(QStringLiteral("%1 der Export anders, mit demselben Wert (etwa 0003h).")
                         .arg(respelled == 1 ? QStringLiteral("1 Untermenünummer schreibt")
                                             : QStringLiteral("%1 Untermenünummern schreibt").arg(respelled)));
    if (!rebuilt.empty())
        notes.append(QStringLiteral("%1 Texte sind anders geschrieben als in der Assemblerdatei, ergeben aber "
                                    "dieselben Bytes.")
                         .arg(rebuilt.size()));
    return Outcome::success();
}
