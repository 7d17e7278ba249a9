#include "asmexport.h"

#include "bytelist.h"
#include "hexformat.h"
#include "menuname.h"
#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/nodetag.h"
#include "textfile/samefile.h"
#include "textfile/textfilewriter.h"
#include "textfile/windows1252.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Text lengths and entry counts fill one byte of the device's tables.
constexpr int maxByteValue = 255;
// Menu numbers are 16-bit signed, and the next free number has to fit as well.
constexpr int maxMenuNumber = 32766;

const QString lineEnd = QStringLiteral("\r\n");

QString continuationPrefix(const QString &directive)
{
    return QString(20, u' ') + directive + u' ';
}

// The label with its colon in a field of 20, so that every directive stands in column 21.
QString labelPrefix(const QString &label, const QString &directive)
{
    return (label + u':').leftJustified(20) + directive + u' ';
}

QStringView withoutSurroundingSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// A function text of spaces only is not empty: its command is the empty text.
QStringView commandOf(QStringView function)
{
    return function.isEmpty() ? noRoutineCommand : withoutSurroundingSpaces(function);
}

// A byte value for MenueEntrys or MenueCmdPos. An assembler reads hexadecimal digits as a
// number only when they start with a digit: C8h would be a label, so it is written 0C8h.
void appendByteValue(QString &table, qsizetype value)
{
    const QString digits = FormatHex(qint32(value), QStringLiteral("B"));
    if (digits.front() > u'9')
        table += u'0';
    table += digits;
    table += u"h, ";
}

// first opens its level list, so the list is first with all later siblings.
qsizetype entryCount(const MenuTree &tree, const MenuNode *first)
{
    const MenuNode *parent = first->parent();
    return qsizetype(parent ? parent->childCount() : tree.topLevelCount()) - first->row();
}

// A tag that carries 0 already is left alone, which spares a new tag per node on every export.
void clearMenuNumber(MenuTree &tree, MenuNode *node)
{
    if (!node->tag().startsWith(u"0|"))
        SetMenuNumber(tree, node, 0);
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

// A control character (tab excepted) would stand raw in a DB or DW line, where no assembler
// reads it as meant. The menu file holds it; only the export refuses it.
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

// An element that is no list of DB operands: a quote left open, text after a closing quote,
// or a byte value above 255. Positions in the element are one ahead of the display text, so
// they count its characters from 1.
Outcome refuseUnassemblable(const MenuNode *node, QStringView element)
{
    ByteList failure;
    byteListLength(element, &failure);
    const qsizetype displaySize = element.size() - 2;
    const QString where = failure.errorPosition <= displaySize
                              ? QStringLiteral("bei Zeichen %1").arg(failure.errorPosition)
                              : QStringLiteral("am Ende");
    return Outcome::failure(QStringLiteral("Der Text des Eintrags %1 ergibt %2 keine Liste von Bytes, wie sie ein "
                                           "Assembler liest: %3 Ein Apostroph wird als Bytewert geschrieben, etwa "
                                           "„Don', 27h, 't“.")
                                .arg(entryName(node), where, failure.error));
}

// Every character has been checked to have a Windows-1252 byte while the tables were built.
// Each table is let go as soon as it is in the bytes, so that the file's bytes and all four
// tables are never held at once.
QByteArray fileBytes(AsmTables &tables)
{
    const QString db = QStringLiteral("DB");
    const QString dw = QStringLiteral("DW");
    QByteArray bytes;
    bytes.reserve(tables.strMenueEntrys.size() + tables.strMenueText.size() + tables.strMenueCmdPos.size()
                  + tables.strMenueCmd.size() + 512);
    const auto appendLine = [&bytes](QStringView first) {
        Windows1252::appendEncoded(bytes, first);
        bytes += "\r\n";
    };
    // The table without the separator that ends it.
    const auto appendTable = [&bytes](const QString &prefix, QString &table, qsizetype separator) {
        Windows1252::appendEncoded(bytes, prefix);
        Windows1252::appendEncoded(bytes, QStringView(table).chopped(separator));
        bytes += "\r\n";
        table = QString();
    };
    appendLine(u"; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)");
    appendTable(labelPrefix(QStringLiteral("MenueEntrys"), db), tables.strMenueEntrys, 2);
    appendLine(u"; Menütexte");
    appendTable(labelPrefix(QStringLiteral("MenueText"), db), tables.strMenueText, 3);
    appendLine(u"; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)");
    appendTable(labelPrefix(QStringLiteral("MenueCmdPos"), db), tables.strMenueCmdPos, 2);
    appendLine(u"; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine");
    appendTable(labelPrefix(QStringLiteral("MenueCmd"), dw), tables.strMenueCmd, 3);
    return bytes;
}

// Appends the elements of the menu's entries to its text line and their commands to the
// command line, and adds to length the bytes that the text line assembles to: each element,
// read as the list of DB operands it is, and its closing 00h. Every node is an entry of
// exactly one menu, so this is where each node gets its menu number, without a walk of its
// own: the next free one for a submenu node, 0 for a command node.
Outcome appendEntries(MenuTree &tree, MenuNode *first, AsmTables &tables, MenuNumbering &numbering,
                      qsizetype &length)
{
    QString &textLine = tables.strMenueText;
    QString &commands = tables.strMenueCmd;
    for (MenuNode *node = first; node;) {
        MenuNode *const next = node->next();
        const QStringView display = displayText(node->text());
        if (Outcome encodable = checkEncodable(node, display, QStringLiteral("Der Text")); !encodable)
            return encodable;
        if (Outcome plain = checkControlCharacters(node, display, QStringLiteral("Der Text")); !plain)
            return plain;
        const qsizetype elementStart = textLine.size();
        textLine += u'\'';
        textLine += display;
        textLine += u'\'';
        const QStringView element = QStringView(textLine).sliced(elementStart);
        const qsizetype elementBytes = byteListLength(element);
        if (elementBytes < 0)
            return refuseUnassemblable(node, element);
        length += elementBytes + 1;
        textLine += u", 00h";
        textLine += next ? QStringView(u", ") : QStringView(lineEnd);

        if (node->child()) {
            if (numbering.intNextMenu > maxMenuNumber)
                return Outcome::failure(QStringLiteral("Der Eintrag %1 bräuchte die Menünummer %2; mehr als %3 "
                                                       "Untermenüs sind nicht möglich.")
                                            .arg(entryName(node))
                                            .arg(numbering.intNextMenu)
                                            .arg(maxMenuNumber));
            commands += submenuCommand(numbering.intNextMenu);
            SetMenuNumber(tree, node, numbering.intNextMenu);
            numbering.submenus.push_back(node);
            ++numbering.intNextMenu;
        } else {
            clearMenuNumber(tree, node);
            const QStringView command = commandOf(functionTextOf(node));
            if (Outcome encodable = checkEncodable(node, command, QStringLiteral("Die Funktion")); !encodable)
                return encodable;
            if (Outcome plain = checkControlCharacters(node, command, QStringLiteral("Die Funktion")); !plain)
                return plain;
            commands += command;
        }
        commands += u", ";
        node = next;
    }
    return Outcome::success();
}

} // namespace

Outcome EmitMenuLevel(MenuTree &tree, MenuNode *first, AsmTables &tables, MenuNumbering &numbering)
{
    const qsizetype entries = entryCount(tree, first);
    if (entries > maxByteValue)
        return Outcome::failure(QStringLiteral("Das %1 hat %2 Einträge; höchstens %3 sind möglich.")
                                    .arg(menuName(first))
                                    .arg(entries)
                                    .arg(maxByteValue));

    // The menu is appended straight to the tables, so that nothing is copied twice, and
    // taken back when it is refused.
    const qsizetype textLineStart = tables.strMenueText.size();
    const qsizetype commandsStart = tables.strMenueCmd.size();
    qsizetype length = 0;
    Outcome outcome = appendEntries(tree, first, tables, numbering, length);
    if (outcome) {
        if (length > maxByteValue)
            outcome = Outcome::failure(QStringLiteral("Das %1 hat eine Textlänge von %2 Bytes; höchstens %3 "
                                                      "sind möglich.")
                                           .arg(menuName(first))
                                           .arg(length)
                                           .arg(maxByteValue));
    }
    if (!outcome) {
        tables.strMenueText.truncate(textLineStart);
        tables.strMenueCmd.truncate(commandsStart);
        return outcome;
    }

    tables.strMenueText += continuationPrefix(QStringLiteral("DB"));
    appendByteValue(tables.strMenueEntrys, length);
    appendByteValue(tables.strMenueCmdPos, entries);
    tables.strMenueCmd.chop(2);
    tables.strMenueCmd += lineEnd;
    tables.strMenueCmd += continuationPrefix(QStringLiteral("DW"));
    return Outcome::success();
}

Outcome encodeAsmFile(MenuTree &tree, QByteArray &bytes)
{
    if (tree.isEmpty())
        return Outcome::failure(QStringLiteral("Das Menü ist leer."));

    return refusedWhenOutOfMemory([&] {
        AsmTables tables;
        MenuNumbering numbering;
        if (Outcome emitted = EmitMenuLevel(tree, tree.first(), tables, numbering); !emitted)
            return emitted;
        // Menu i is formed by the children of the i-th submenu node numbered; emitting it may
        // number further submenu nodes, so the list grows while it is walked.
        for (size_t i = 0; i < numbering.submenus.size(); ++i) {
            if (Outcome emitted = EmitMenuLevel(tree, numbering.submenus[i]->child(), tables, numbering); !emitted)
                return emitted;
        }
        bytes = fileBytes(tables);
        return Outcome::success();
    });
}

QString submenuCommand(int menuNumber)
{
    return FormatHex(menuNumber, QStringLiteral("W")) + u'h';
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

Outcome ExportAsm(EditorState &state)
{
    state.storeFunctionText();
    QByteArray bytes;
    if (Outcome encoded = encodeAsmFile(state.tree(), bytes); !encoded)
        return encoded;
    // A link in place of the assembler file could lead the export onto the menu file itself.
    const QString asmFile = asmFileName(state.menuFile());
    if (Outcome distinct = checkNotTheMenuFile(state.menuFile(), asmFile); !distinct)
        return distinct;
    return writeFileAtomically(asmFile, bytes);
}
