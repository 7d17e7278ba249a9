#include "asmexport.h"

#include "asmoperand.h"
#include "bytelist.h"
#include "hexformat.h"
#include "menuname.h"
#include "menutree.h"
#include "nodetag.h"
#include "quotedtext.h"
#include "samefile.h"
#include "textfilewriter.h"
#include "windows1252.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

const QByteArray dbContinuation = QByteArrayLiteral("                    DB ");
const QByteArray dwContinuation = QByteArrayLiteral("                    DW ");

// MenueText is built in the file's bytes themselves, behind room for the lines before it: the
// first comment, the MenueEntrys line with a value for every menu there can be, the second
// comment and the MenueText label. So the largest table is never copied, and the file's bytes
// and that table are never held twice.
constexpr qsizetype roomBeforeText = 512 + 6 * (maxMenuNumber + 1);

// The bytes an entry adds to MenueText and to MenueCmd in a menu of short texts and routine
// names, "'Messwert', 00h, " and "MessSpannung, ", with a share of the lines' labels: a little
// more than most menus need, as too little room copies the whole file once more at its end.
constexpr qsizetype expectedTextBytes = 20;
constexpr qsizetype expectedCommandBytes = 16;

// What the export has to look at in a character of a display text or command.
enum CharacterKind : unsigned char {
    Plain = 0,
    Apostrophe = 1,
    // A character without a Windows-1252 byte, or a control character (tab excepted), which
    // would stand raw in a DB or DW line, where no assembler reads it as meant.
    Refused = 2,
};

constexpr std::array<unsigned char, 0x80> asciiKinds = [] {
    std::array<unsigned char, 0x80> kinds{};
    for (int c = 0; c < 0x20; ++c)
        kinds[size_t(c)] = Refused;
    kinds[u'\t'] = Plain;
    kinds[0x7F] = Refused;
    kinds[u'\''] = Apostrophe;
    return kinds;
}();

constexpr std::uint64_t inEveryCharacter(std::uint16_t value)
{
    return value * 0x0001000100010001ULL;
}

// Whether the four UTF-16 characters in word are all Plain ASCII: from the space to "~", the
// apostrophe excepted.
bool arePlainAscii(std::uint64_t word)
{
    constexpr std::uint64_t top = inEveryCharacter(0x8000);
    if (word & inEveryCharacter(0xFF80))
        return false;
    // Each character is below 0x80 now, so no sum below carries into the next one; its top bit
    // tells whether the character is at least the space, and whether it differs from DEL and
    // from the apostrophe.
    const std::uint64_t printable = (word + inEveryCharacter(0x8000 - 0x20)) & top;
    const std::uint64_t notDelete = ((word ^ inEveryCharacter(0x7F)) + inEveryCharacter(0x7FFF)) & top;
    const std::uint64_t notApostrophe = ((word ^ inEveryCharacter(u'\'')) + inEveryCharacter(0x7FFF)) & top;
    return (printable & notDelete & notApostrophe) == top;
}

// Writes the Windows-1252 bytes of text at out, room for text.size() bytes, and gives the
// kinds of character it met. After Refused, the bytes at out are of no use.
unsigned writeChecked(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Four characters at a time while they are plain: menu texts and routine names mostly are.
    for (; i + 4 <= size; i += 4) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if (!arePlainAscii(word))
            break;
        out[i] = char(in[i]);
        out[i + 1] = char(in[i + 1]);
        out[i + 2] = char(in[i + 2]);
        out[i + 3] = char(in[i + 3]);
    }
    unsigned met = Plain;
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            out[i] = char(c);
            met |= asciiKinds[c];
            continue;
        }
        // Latin-1 letters such as the umlauts are their own bytes, without a look at the table.
        const int byte = c >= 0xA0 && c <= 0xFF ? int(c) : Windows1252::byteOf(c);
        if (byte < 0)
            return met | Refused;
        out[i] = char(byte);
    }
    return met;
}

// The label with its colon in a field of 20, so that every directive stands in column 21.
QByteArray labelPrefix(QByteArrayView label, QByteArrayView directive)
{
    QByteArray prefix = label.toByteArray() + ':';
    prefix = prefix.leftJustified(20);
    prefix += directive;
    prefix += ' ';
    return prefix;
}

bool isBlankOnly(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A function text of blanks only names no routine, as the empty one does: an empty operand
// is no DW an assembler reads.
QStringView commandOf(QStringView function)
{
    const QStringView command = withoutSurroundingSpaces(function);
    // Without its spaces, only a text that starts with a tab can be blanks alone.
    return command.isEmpty() || (command.front() == u'\t' && isBlankOnly(command)) ? noRoutineCommand : command;
}

// A byte value for MenueEntrys or MenueCmdPos, at most 255. An assembler reads hexadecimal
// digits as a number only when they start with a digit: C8h would be a label, so it is
// written 0C8h.
void appendByteValue(ByteBuffer &table, qsizetype value)
{
    char digits[2];
    writeHexDigits(digits, qint32(value), 2);
    char *out = table.extend(digits[0] > '9' ? 6 : 5);
    if (digits[0] > '9')
        *out++ = '0';
    std::memcpy(out, digits, 2);
    std::memcpy(out + 2, "h, ", 3);
}

// first opens its level list, so the list is first with all later siblings.
qsizetype entryCount(const MenuTree &tree, const MenuNode *first)
{
    const MenuNode *parent = first->parent();
    return qsizetype(parent ? parent->childCount() : tree.topLevelCount()) - first->row();
}

// Sets the menu number of a command node to 0 and gives its function text. A tag that
// carries 0 already is left alone, which spares a new tag per node on every export.
QStringView clearMenuNumber(MenuTree &tree, MenuNode *node)
{
    const QStringView tag = node->tagView();
    if (tag.size() < 2 || tag[0] != u'0' || tag[1] != u'|')
        setMenuNumberOf(tree, node, 0);
    return node->tagView().sliced(2);
}

Outcome checkEncodable(const MenuNode *node, QStringView written, const QString &what)
{
    const qsizetype position = Windows1252::firstUnencodable(written);
    if (position < 0)
        return Outcome::success();
    return Outcome::failure(QStringLiteral("%1 des Eintrags %2 enthält das Zeichen „%3“, das es in "
                                           "Windows-1252 nicht gibt.")
                                .arg(what, entryName(node), Windows1252::characterAt(written, position).toString()));
}

// The menu file holds control characters; only the export refuses them.
Outcome checkControlCharacters(const MenuNode *node, QStringView written, const QString &what)
{
    for (qsizetype i = 0; i < written.size(); ++i) {
        const char16_t c = written[i].unicode();
        if ((c < 0x20 && c != u'\t') || c == 0x7F)
            return Outcome::failure(QStringLiteral("%1 des Eintrags %2 enthält an Stelle %3 das Steuerzeichen %4h, "
                                                   "das in der Assemblerdatei nicht stehen kann.")
                                        .arg(what, entryName(node))
                                        .arg(i + 1)
                                        .arg(QString::number(c, 16).toUpper().rightJustified(2, u'0')));
    }
    return Outcome::success();
}

// Why written, in which writeChecked met a Refused character, cannot be written: a character
// without a byte is named before a control character, wherever each stands.
Outcome refuseWritten(const MenuNode *node, QStringView written, const QString &what)
{
    if (Outcome encodable = checkEncodable(node, written, what); !encodable)
        return encodable;
    return checkControlCharacters(node, written, what);
}

// A fault the device would walk wrong refuses the export, or is collected.
Outcome walkFault(MenuNumbering &numbering, Outcome fault)
{
    if (fault.ok() || !numbering.walkFaults)
        return fault;
    numbering.walkFaults->append(fault.message());
    return Outcome::success();
}

QString commandRefusal(const MenuNode *node, qsizetype position, const QString &fault)
{
    return QStringLiteral("Die Funktion des Eintrags %1 enthält an Stelle %2 %3")
        .arg(entryName(node))
        .arg(position + 1)
        .arg(fault);
}

// A command the assembler reads otherwise than as the one word meant, or one whose value the
// device could take for a menu number.
QString unreadableCommand(const MenuNode *node, qsizetype position, const QString &reason)
{
    return QStringLiteral("Die Funktion des Eintrags %1 ist an Stelle %2 kein Kommando, wie es das Gerät braucht: "
                          "%3 %4")
        .arg(entryName(node))
        .arg(position + 1)
        .arg(reason, commandAdvice());
}

// A command is one operand of one word, or the device finds every later command of the table
// one place off, or a menu's commands cut short by a comment; and the assembler writes it as
// meant, with a value that is no menu number by construction. command is a view into function,
// whose characters a message counts.
Outcome checkOneWord(const MenuNode *node, QStringView function, QStringView command, MenuNumbering &numbering)
{
    if (isPlainSymbol(command))
        return Outcome::success();
    const qsizetype offset = command.data() - function.data();
    // Split without a list: a command is one operand, and a second one is only where it starts.
    qsizetype operandCount = 0;
    qsizetype secondOperand = -1;
    qsizetype comment = -1;
    qsizetype unclosedQuote = -1;
    forEachOperand(
        command,
        [&](QStringView, qsizetype position) {
        if (++operandCount == 2)
            secondOperand = position;
        },
        &comment, &unclosedQuote);
    if (operandCount > 1)
        return Outcome::failure(commandRefusal(
            node, offset + secondOperand - 1,
            QStringLiteral("ein Komma außerhalb von Anführungszeichen: der Assembler schreibt daraus mehr als ein "
                           "Wort, und jedes spätere Kommando der Tabelle verschiebt sich. Ein Eintrag springt eine "
                           "Routine an, einen Namen, eine Adresse oder einen Ausdruck ohne Komma; ein Komma als "
                           "Zeichen steht in Anführungszeichen („','“).")));
    if (comment >= 0)
        return Outcome::failure(commandRefusal(
            node, offset + comment,
            QStringLiteral("ein Semikolon außerhalb von Anführungszeichen: der Assembler liest den Rest der Zeile, "
                           "mit den späteren Kommandos des Menüs, als Kommentar. Eine Anmerkung steht hinter „ :“ "
                           "im Text des Eintrags.")));
    if (unclosedQuote >= 0)
        return Outcome::failure(commandRefusal(
            node, offset + unclosedQuote,
            QStringLiteral("das Anführungszeichen %1, das nicht geschlossen wird: der Assembler liest die Zeile "
                           "nicht. Ein Zeichen als Wert steht zwischen zwei Anführungszeichen, etwa „'q'“.")
                .arg(quoteName(command[unclosedQuote]))));
    const AsmOperand operand = readOperand(command);
    if (operand.kind == AsmOperand::Kind::Unreadable)
        return Outcome::failure(
            unreadableCommand(node, offset + std::max<qsizetype>(operand.errorPosition, 0), operand.error));
    if (operand.kind == AsmOperand::Kind::Text && !operand.isKnownWord()) {
        const qsizetype words = (operand.byteCount + 1) / 2;
        return Outcome::failure(
            QStringLiteral("Die Funktion des Eintrags %1 ist der Text %2 mit %3 Zeichen: der Assembler schreibt "
                           "daraus %4 statt eines, und jedes spätere Kommando der Tabelle verschiebt sich. Als Wert "
                           "passen ein oder zwei Zeichen, etwa „'q'“.")
                .arg(entryName(node), QuotedText::quoted(command))
                .arg(operand.byteCount)
                .arg(words == 0 ? QStringLiteral("kein Wort") : QStringLiteral("%1 Wörter").arg(words)));
    }
    if (operand.kind == AsmOperand::Kind::Number && !operand.fitsWord())
        return Outcome::failure(QStringLiteral("Die Funktion %1 des Eintrags %2 hat den Wert %3, der nicht in ein "
                                               "Wort passt; das Gerät fände nur seine unteren 16 Bit.")
                                    .arg(QuotedText::quoted(command), entryName(node))
                                    .arg(operand.value));
    if (operand.isKnownWord())
        numbering.knownRoutines.push_back({node, operand.word()});
    return Outcome::success();
}

// A routine is a word above the number of menus: the device opens the menu of any word not
// above it.
Outcome checkKnownRoutines(MenuNumbering &numbering)
{
    const int menuCount = numbering.nextMenu;
    for (const MenuNumbering::KnownRoutine &routine : numbering.knownRoutines) {
        if (!opensMenuWord(routine.word, menuCount))
            continue;
        if (Outcome refused = walkFault(numbering,
                                        Outcome::failure(routineAsMenuFault(routine.node, routine.word, menuCount)));
            !refused)
            return refused;
    }
    return Outcome::success();
}

// The byte 0 ends an entry on the device, and what follows it becomes an entry of its own.
Outcome refuseZeroByte(const MenuNode *node, QStringView element)
{
    for (const OperandList::Operand &operand : splitOperands(element).operands) {
        const AsmOperand read = readOperand(operand.text);
        const bool zero = read.kind == AsmOperand::Kind::Number ? quint8(read.value) == 0 : read.bytes().contains('\0');
        if (!zero)
            continue;
        const QStringView value = operand.text.trimmed();
        return Outcome::failure(QStringLiteral("Der Text des Eintrags %1 enthält bei Zeichen %2 den Bytewert 0 (%3): "
                                               "das Gerät beendet den Eintrag dort und macht aus dem Rest einen "
                                               "weiteren. Das 00h am Ende schreibt der Export selbst.")
                                    .arg(entryName(node))
                                    .arg(operand.position + (value.data() - operand.text.data()))
                                    .arg(QuotedText::quoted(value)));
    }
    return Outcome::success();
}

// A display text that is no list of DB operands between its apostrophes: a quote left open,
// text after a closing quote, or a byte value no byte holds. Positions in the element are one
// ahead of the display text, so they count its characters from 1.
Outcome refuseUnassemblable(const MenuNode *node, QStringView display, const ByteList &failure)
{
    const QString where = failure.errorPosition <= display.size()
                              ? QStringLiteral("bei Zeichen %1").arg(failure.errorPosition)
                              : QStringLiteral("am Ende");
    return Outcome::failure(QStringLiteral("Der Text des Eintrags %1 ergibt %2 keine Liste von Bytes, wie sie ein "
                                           "Assembler liest: %3 Ein Apostroph wird als Bytewert geschrieben, etwa "
                                           "„Don', 27h, 't“.")
                                .arg(entryName(node), where, failure.error));
}

// The bytes a display text assembles to (displayTextBytes): without an apostrophe in it, one
// byte a character, counted without a look at the text.
Outcome countElementBytes(const MenuNode *node, QStringView display, bool apostrophe, qsizetype &bytes,
                          MenuNumbering &numbering)
{
    bytes = display.size();
    if (!apostrophe)
        return Outcome::success();
    const ByteList list = displayTextBytes(display);
    if (!list.ok())
        return refuseUnassemblable(node, display, list);
    bytes = list.bytes.size();
    if (!list.bytes.contains('\0'))
        return Outcome::success();
    QString element;
    element.reserve(display.size() + 2);
    element += u'\'';
    element += display;
    element += u'\'';
    return walkFault(numbering, refuseZeroByte(node, element));
}

void appendLine(ByteBuffer &bytes, QStringView line)
{
    bytes.append(Windows1252::encode(line));
    bytes.append("\r\n");
}

// The table without the separator that ends it, behind its label.
void appendTable(ByteBuffer &bytes, QByteArrayView prefix, QByteArrayView table, qsizetype separator)
{
    bytes.append(prefix);
    bytes.append(table.chopped(separator));
    bytes.append("\r\n");
}

// The file's bytes, made of the tables' own: MenueText already holds room for the lines
// before it. Each table is let go once it is in the bytes, MenueCmd block by block.
QByteArray fileBytes(AsmTables &tables)
{
    const QByteArray db = QByteArrayLiteral("DB");
    const QByteArray dw = QByteArrayLiteral("DW");
    ByteBuffer &bytes = tables.menueText;
    // The "DB " of the last continuation goes; its 20 spaces stay.
    bytes.chop(3);
    bytes.reserve(bytes.size() + tables.menueCmdPos.size() + tables.menueCmd.size() + 512);
    bytes.append("\r\n");
    appendLine(bytes, u"; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)");
    appendTable(bytes, labelPrefix("MenueCmdPos", db), tables.menueCmdPos.view(), 2);
    tables.menueCmdPos = ByteBuffer();
    appendLine(bytes, u"; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine");
    bytes.append(labelPrefix("MenueCmd", dw));
    tables.menueCmd.chop(3);
    tables.menueCmd.moveInto(bytes);
    bytes.append("\r\n");

    ByteBuffer head;
    appendLine(head, u"; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)");
    appendTable(head, labelPrefix("MenueEntrys", db), tables.menueEntrys.view(), 2);
    tables.menueEntrys = ByteBuffer();
    appendLine(head, u"; Menütexte");
    head.append(labelPrefix("MenueText", db));
    QByteArray file = bytes.take();
    if (head.size() > roomBeforeText) {
        file.replace(0, roomBeforeText, head.view());
        return file;
    }
    // The room left in front goes without moving what follows it.
    const qsizetype start = roomBeforeText - head.size();
    std::memcpy(file.data() + start, head.view().data(), size_t(head.size()));
    file.remove(0, start);
    return file;
}

// Appends the elements of the menu's entries to its text line and their commands to the
// command line, and adds to length the bytes that the text line assembles to: each element,
// read as the list of DB operands it is, and its closing 00h. Every node is an entry of
// exactly one menu, so this is where each node gets its menu number, without a walk of its
// own: the next free one for a submenu node, 0 for a command node. Each text is written
// straight into its table as bytes, checked in the same pass; a text that is refused is
// looked at once more to name what is wrong with it.
Outcome appendEntries(MenuTree &tree, MenuNode *first, AsmTables &tables, MenuNumbering &numbering, qsizetype &length)
{
    ByteBuffer &textLine = tables.menueText;
    ByteBuffer &commands = tables.menueCmd;
    for (MenuNode *node = first; node;) {
        MenuNode *const next = node->next();
        QStringView display = displayText(node->text());
        QString inCodes;
        if (numbering.charset != DisplayCharset::Windows1252) {
            DisplayCharsets::Transcoded transcoded = DisplayCharsets::transcodeDisplayText(display, numbering.charset);
            if (!transcoded.ok())
                return Outcome::failure(
                    DisplayCharsets::missingCharacterFault(entryName(node), numbering.charset, transcoded));
            inCodes = std::move(transcoded.text);
            display = inCodes;
        }
        // "'", the display text, "'", ", 00h", then ", " or the line end.
        char *element = textLine.extend(display.size() + 9);
        *element++ = '\'';
        const unsigned met = writeChecked(element, display);
        if (met & Refused)
            return refuseWritten(node, display, QStringLiteral("Der Text"));
        element += display.size();
        qsizetype elementBytes = display.size();
        if (met & Apostrophe) {
            if (Outcome counted = countElementBytes(node, display, true, elementBytes, numbering); !counted)
                return counted;
        }
        length += elementBytes + 1;
        std::memcpy(element, next ? "', 00h, " : "', 00h\r\n", 8);

        // Only whether it has children: its first child is not looked at here.
        if (node->childCount() > 0) {
            if (hasTooManySubmenus(numbering.nextMenu))
                return Outcome::failure(tooManySubmenusFault(node));
            std::memcpy(writeHexDigits(commands.extend(7), numbering.nextMenu, 4), "h, ", 3);
            setMenuNumberOf(tree, node, numbering.nextMenu);
            numbering.submenus.push_back(node);
            ++numbering.nextMenu;
        } else {
            const QStringView function = clearMenuNumber(tree, node);
            const QStringView command = commandOf(function);
            char *written = commands.extend(command.size() + 2);
            // Most commands are a routine's name, written and settled in one look; the rest are
            // written and read as the assembler reads them.
            if (!writePlainAsciiSymbol(written, command)) {
                if (writeChecked(written, command) & Refused)
                    return refuseWritten(node, command, QStringLiteral("Die Funktion"));
                if (Outcome oneWord = walkFault(numbering, checkOneWord(node, function, command, numbering)); !oneWord)
                    return oneWord;
            }
            std::memcpy(written + command.size(), ", ", 2);
        }
        node = next;
    }
    return Outcome::success();
}

} // namespace

Outcome emitMenuLevel(MenuTree &tree, MenuNode *first, AsmTables &tables, MenuNumbering &numbering)
{
    const qsizetype entries = entryCount(tree, first);
    if (hasTooManyEntries(entries))
        return Outcome::failure(tooManyEntriesFault(first, entries));

    // The menu is appended straight to the tables, so that nothing is copied twice, and
    // taken back when it is refused.
    const qsizetype textLineStart = tables.menueText.size();
    const qsizetype commandsStart = tables.menueCmd.size();
    qsizetype length = 0;
    Outcome outcome = appendEntries(tree, first, tables, numbering, length);
    if (outcome) {
        if (isTextTooLong(length))
            outcome = Outcome::failure(textTooLongFault(first, length));
    }
    if (!outcome) {
        tables.menueText.truncate(textLineStart);
        tables.menueCmd.truncate(commandsStart);
        return outcome;
    }

    tables.menueText.append(dbContinuation);
    appendByteValue(tables.menueEntrys, length);
    appendByteValue(tables.menueCmdPos, entries);
    tables.menueCmd.chop(2);
    tables.menueCmd.append("\r\n");
    tables.menueCmd.append(dwContinuation);
    return Outcome::success();
}

Outcome encodeAsmFile(MenuTree &tree, QByteArray &bytes, QStringList *walkFaults, DisplayCharset charset)
{
    if (tree.isEmpty())
        return Outcome::failure(QStringLiteral("Das Menü ist leer."));

    // Views hear of the menu numbers once a menu, when the batch ends at the latest.
    const MenuTree::TagBatch numbers(tree, MenuTree::TagBatch::Writes::MenuNumbers);
    return refusedWhenOutOfMemory([&] {
        AsmTables tables;
        // Room for the tables of a menu of short texts, as a device has them, so that those of a
        // large tree are not copied again and again while they grow; the commands end up behind
        // the texts. Room that is never written is never touched.
        const qsizetype nodes = tree.nodeCount();
        tables.menueText.reserve(roomBeforeText + nodes * (expectedTextBytes + expectedCommandBytes));
        tables.menueText.extend(roomBeforeText);
        MenuNumbering numbering;
        numbering.walkFaults = walkFaults;
        numbering.charset = charset;
        if (Outcome emitted = emitMenuLevel(tree, tree.first(), tables, numbering); !emitted)
            return emitted;
        // Menu i is formed by the children of the i-th submenu node numbered; emitting it may
        // number further submenu nodes, so the list grows while it is walked.
        for (size_t i = 0; i < numbering.submenus.size(); ++i) {
            if (Outcome emitted = emitMenuLevel(tree, numbering.submenus[i]->child(), tables, numbering); !emitted)
                return emitted;
        }
        if (Outcome routines = checkKnownRoutines(numbering); !routines)
            return routines;
        bytes = fileBytes(tables);
        return Outcome::success();
    });
}

EntryFaults entryFaults(const MenuNode *node)
{
    return entryFaults(node, functionTextViewOf(node));
}

EntryFaults entryFaults(const MenuNode *node, QStringView function, DisplayCharset charset)
{
    EntryFaults faults;
    MenuNumbering numbering;
    QStringList collected;
    numbering.walkFaults = &collected;
    QStringView display = displayText(node->text());
    QString inCodes;
    if (charset != DisplayCharset::Windows1252) {
        DisplayCharsets::Transcoded transcoded = DisplayCharsets::transcodeDisplayText(display, charset);
        if (!transcoded.ok())
            collected.append(DisplayCharsets::missingCharacterFault(entryName(node), charset, transcoded));
        inCodes = std::move(transcoded.text);
        display = inCodes;
    }
    // The bytes are of no use here, only what writeChecked meets; short texts need no buffer.
    std::array<char, 256> shortText;
    QByteArray longText;
    const auto room = [&](qsizetype size) {
        if (size <= qsizetype(shortText.size()))
            return shortText.data();
        longText.resize(size);
        return longText.data();
    };
    const unsigned met = writeChecked(room(display.size()), display);
    faults.bytes = display.size();
    if (met & Refused) {
        collected.append(refuseWritten(node, display, QStringLiteral("Der Text")).message());
    } else if (met & Apostrophe) {
        // Without one, every character is a byte, counted already.
        if (Outcome counted = countElementBytes(node, display, true, faults.bytes, numbering); !counted)
            collected.append(counted.message());
    }
    faults.submenu = node->childCount() > 0;
    if (!faults.submenu) {
        const QStringView command = commandOf(function);
        // Most commands are such a name, which the export writes as it stands, one word without a
        // value known here: nothing more to ask of them.
        if (!isPlainAsciiSymbol(command)) {
            if (writeChecked(room(command.size()), command) & Refused)
                collected.append(refuseWritten(node, command, QStringLiteral("Die Funktion")).message());
            else if (Outcome oneWord = walkFault(numbering, checkOneWord(node, function, command, numbering)); !oneWord)
                collected.append(oneWord.message());
        }
        faults.withoutRoutine = command == noRoutineCommand;
        if (!numbering.knownRoutines.empty()) {
            faults.hasKnownWord = true;
            faults.word = numbering.knownRoutines.front().word;
        }
    }
    faults.errors = std::move(collected);
    return faults;
}

QString routineAsMenuFault(const MenuNode *node, quint16 word, int menuCount)
{
    return routineAsMenuFault(node, functionTextViewOf(node), word, menuCount);
}

QString routineAsMenuFault(const MenuNode *node, QStringView function, quint16 word, int menuCount)
{
    const QString command = commandOf(function).toString();
    return QStringLiteral("Die Funktion %1 des Eintrags %2 hat den Wert %3 (%4h), nicht über der Menüanzahl %5: das "
                          "Gerät öffnet damit ein Menü, statt eine Routine anzuspringen. Eine Routine ist ein Name "
                          "oder eine Adresse über %5.")
        .arg(QuotedText::quoted(command), entryName(node))
        .arg(word)
        .arg(formatHex(word, QStringLiteral("W")))
        .arg(menuCount);
}

QString tooManySubmenusFault(const MenuNode *node)
{
    return QStringLiteral("Der Eintrag %1 bräuchte die Menünummer %2; mehr als %3 Untermenüs sind nicht möglich.")
        .arg(entryName(node))
        .arg(maxMenuNumber + 1)
        .arg(maxMenuNumber);
}

QString tooManyEntriesFault(const MenuNode *first, qsizetype entries)
{
    return QStringLiteral("Das %1 hat %2 Einträge; höchstens %3 sind möglich.")
        .arg(menuName(first))
        .arg(entries)
        .arg(maxMenuEntries);
}

QString textTooLongFault(const MenuNode *first, qsizetype length)
{
    return QStringLiteral("Das %1 hat eine Textlänge von %2 Bytes; höchstens %3 sind möglich.")
        .arg(menuName(first))
        .arg(length)
        .arg(maxMenuTextBytes);
}

QString routineCommand(QStringView functionText)
{
    return commandOf(functionText).toString();
}

QString submenuCommand(int menuNumber)
{
    return formatHex(menuNumber, QStringLiteral("W")) + u'h';
}

QString asmFileName(const QString &menuFile)
{
    const QString fileName = QFileInfo(menuFile).fileName();
    const QStringView directory = QStringView(menuFile).chopped(fileName.size());
    const qsizetype extension = fileName.lastIndexOf(u'.');
    const QString baseName = extension < 0 ? fileName : fileName.first(extension);
    return directory.toString() + baseName + QStringLiteral(".asm");
}

Outcome checkNotTheMenuFile(const QString &menuFile, const QString &asmFile)
{
    if (!isSameFile(menuFile, asmFile))
        return Outcome::success();
    return Outcome::failure(QStringLiteral("Die Assemblerdatei „%1“ ist die Menüdatei selbst; sie bleibt, wie sie ist.")
                                .arg(QDir::toNativeSeparators(asmFile)));
}

Outcome exportAsmFile(MenuTree &tree, const QString &menuFile, DisplayCharset charset)
{
    QByteArray bytes;
    if (Outcome encoded = encodeAsmFile(tree, bytes, nullptr, charset); !encoded)
        return encoded;
    // A link in place of the assembler file could lead the export onto the menu file itself.
    const QString asmFile = asmFileName(menuFile);
    if (Outcome distinct = checkNotTheMenuFile(menuFile, asmFile); !distinct)
        return distinct;
    return writeFileAtomically(asmFile, bytes);
}
