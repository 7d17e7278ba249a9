#pragma once

#include "bytebuffer.h"
#include "devicelimits.h"
#include "displaycharset.h"
#include "outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class MenuNode;
class MenuTree;

// The four tables as the Windows-1252 bytes of the file, built one menu at a time; each ends
// with a separator that is cut off when the file is written. Every character has been checked
// to have its byte, and to be no control character, before it is in a table.
struct AsmTables
{
    ByteBuffer menueEntrys;
    ByteBuffer menueText;
    // In blocks, so that it is copied into the file block by block, each let go once it is
    // copied: the file never needs the whole table twice.
    ByteBuffer menueCmd = ByteBuffer::inBlocks(1024 * 1024);
    ByteBuffer menueCmdPos;
};

// The next free menu number, and the submenu nodes in the order they were numbered, so
// that menu i is found without searching the tree. The command nodes whose routine is a word
// of known value wait for the number of menus, known only at the end: a word not above it
// would open a menu.
struct MenuNumbering
{
    struct KnownRoutine
    {
        const MenuNode *node;
        quint16 word;
    };
    int nextMenu = 1;
    std::vector<MenuNode *> submenus;
    std::vector<KnownRoutine> knownRoutines;
    // Where the faults that the device would walk wrong are collected instead of refusing.
    QStringList *walkFaults = nullptr;
    // The display's character set, in whose codes the display texts are written.
    DisplayCharset charset = DisplayCharset::Windows1252;
};

// Appends the menu formed by first and its following siblings to the tables, numbering
// its submenu nodes and setting the menu number of its command nodes to 0. Its text length
// is the number of bytes its text line assembles to. Refused, leaving the tables as they
// were, when its text length or entry count does not fit a byte, when the menu numbers run
// out, when a display text between its quotes is no list of DB operands (an apostrophe that
// does not close the quote on purpose) or lists the byte 0, when a command is not one
// operand of one word, or when a display text or command holds a character without a
// Windows-1252 byte.
Outcome emitMenuLevel(MenuTree &tree, MenuNode *first, AsmTables &tables, MenuNumbering &numbering);

// What the export refuses of one entry, decided by the same rules as emitMenuLevel, each fault of
// it (of its text, then of its command) as the message the export gives; and what a check of its
// menu needs to know of it.
struct EntryFaults
{
    QStringList errors;
    // The bytes its display text assembles to, without the closing 00h.
    qsizetype bytes = 0;
    bool submenu = false;
    // A command node whose function text names no routine.
    bool withoutRoutine = false;
    // A command node whose routine is a word of known value, which must be above the number of menus.
    bool hasKnownWord = false;
    quint16 word = 0;
};
EntryFaults entryFaults(const MenuNode *node);
// The same with function in place of the node's function text, as one typed but not yet stored.
EntryFaults entryFaults(const MenuNode *node, QStringView function,
                        DisplayCharset charset = DisplayCharset::Windows1252);

// The export's refusals that depend on more than one entry: a routine of known value not above
// the number of menus (the top-level menu counted), a menu of too many entries, of too long a text.
QString routineAsMenuFault(const MenuNode *node, quint16 word, int menuCount);
QString routineAsMenuFault(const MenuNode *node, QStringView function, quint16 word, int menuCount);
QString tooManyEntriesFault(const MenuNode *first, qsizetype entries);
// The entry that would get the first menu number beyond maxMenuNumber.
QString tooManySubmenusFault(const MenuNode *node);
QString textTooLongFault(const MenuNode *first, qsizetype length);

// The export's placeholder for the command of an entry without a function text.
inline constexpr QStringView noRoutineCommand = u"xxxxh";

// The command the export writes for a command node with this function text: the text without
// the spaces around it, or the placeholder when it names no routine.
QString routineCommand(QStringView functionText);

// The command that opens the submenu numbered menuNumber, as the export writes it: four
// upper-case hexadecimal digits and "h" (0003h).
QString submenuCommand(int menuNumber);

// The bytes of the assembler file for tree; sets the menu number of every node. Refused,
// with bytes left alone, for an empty tree, a menu beyond the limits, a character without a
// Windows-1252 byte, or anything the device would walk wrong (emitMenuLevel), a routine of
// known value not above the number of menus included.
// With walkFaults, what the device would walk wrong does not refuse the export: the message of
// each such entry is added to walkFaults and the tables hold it as typed, for a check to show.
Outcome encodeAsmFile(MenuTree &tree, QByteArray &bytes, QStringList *walkFaults = nullptr,
                      DisplayCharset charset = DisplayCharset::Windows1252);

// The menu file's path with the extension of its file name replaced by ".asm"; ".asm" is
// appended to a file name without ".".
QString asmFileName(const QString &menuFile);

// Refused when asmFile is the menu file itself, however the paths are written and a link in
// its place included: writing the assembler file would destroy the menu file.
Outcome checkNotTheMenuFile(const QString &menuFile, const QString &asmFile);

// Writes the assembler file for tree beside the menu file (asmFileName) atomically.
Outcome exportAsmFile(MenuTree &tree, const QString &menuFile, DisplayCharset charset = DisplayCharset::Windows1252);
