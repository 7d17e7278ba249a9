#pragma once

#include "displaycharset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// A text of the device's bytes as the check and the walk show it: one character a byte, a
// control byte as its picture (␍, ␊, ␀, ␉).
QString deviceText(QByteArrayView bytes, DisplayCharset charset = DisplayCharset::Windows1252);
// The same for Windows-1252 into text, in the storage it has, for a text decoded after another.
void decodeDeviceText(QString &text, QByteArrayView bytes);

// One word of MenueCmd: a value the assembler computes from the text alone (0003h, 3, 1+1,
// 'q') or one that only it knows, such as the address of a routine's label (MessU, xxxxh).
// The operand's text is kept, so that a routine comes back as it was written: a view into the
// bytes of the file it was read from, which its tables hold (DeviceTables::source), one
// Windows-1252 character a byte.
struct MenuCommand
{
    QByteArrayView text;
    bool isNumber = false; // the value is known
    quint16 value = 0;

    // The operand as written, in characters.
    QString writtenText() const;

    // "xxxxh", the export's placeholder for an entry without a routine, or nothing at all.
    bool isWithoutRoutine() const;
    // The form the export gives a submenu: four upper-case hexadecimal digits and "h".
    bool isWrittenAsMenuNumber() const;
};

// A DB line of MenueText and a DW line of MenueCmd, and where their bytes and words stand in
// the table. The export writes one line a menu; the device reads the tables as streams, so a
// menu's row split over two lines, or two rows on one line, are the same tables.
struct MenuTextLine
{
    int lineNumber = 0;
    QByteArrayView operands; // the line as written, behind its directive and before a comment; a view into source
    qsizetype offset = 0;    // where its bytes start in MenueText
    qsizetype size = 0;
};

struct MenuCommandLine
{
    int lineNumber = 0;
    qsizetype first = 0; // index of its first word in MenueCmd
    qsizetype count = 0;
    qsizetype commentColumn = 0; // where a comment begins on the line, from 1; 0 for none
};

// The four tables as the device holds them in memory, and the lines they were read from.
struct DeviceTables
{
    // The bytes of the assembler file, shared with the file read; the commands' texts and the
    // text lines are views into them. A view is read as Windows-1252 text where a message or a
    // menu file needs it, one character a byte, as the reader read it.
    QByteArray source;
    // The character set the texts' bytes are meant for.
    DisplayCharset charset = DisplayCharset::Windows1252;
    QByteArray menueEntrys;
    QByteArray menueText;
    QByteArray menueCmdPos;
    std::vector<MenuCommand> menueCmd;

    int entrysLine = 0;
    int cmdPosLine = 0;
    std::vector<MenuTextLine> textLines;
    std::vector<MenuCommandLine> commandLines;
    // Byte values written with a letter first (C8h), which an assembler reads as a label.
    struct LabelLikeValue
    {
        int lineNumber;
        QString text;
    };
    std::vector<LabelLikeValue> labelLikeValues;
    // Operands of MenueCmd that are no one word of a command: empty, unreadable, a text of
    // other than one or two characters. Each is an error where it stands.
    struct OperandFault
    {
        int lineNumber;
        qsizetype column; // from 1
        QString message;
        qsizetype word; // the word of MenueCmd it stands for, or where the next one would be
    };
    std::vector<OperandFault> operandFaults;
    // Comments on the lines of the tables and between them, beyond the export's own.
    int handComments = 0;

    // The device's number of menus, menu 0 included: one text length per menu. A command not
    // above it is a menu to show.
    int menuCount() const { return int(menueEntrys.size()); }
    // The menus that have both a text length and an entry count.
    int completeMenuCount() const;
    // Where menu's texts and commands start for the device: the sums of the text lengths and
    // of the entry counts of the menus before it. Filled by the reader.
    std::vector<qsizetype> textOffsets;
    std::vector<qsizetype> commandOffsets;
    void computeOffsets();
    // The texts of menu as the device shows them: as many as its entry count, from where its
    // texts start, each up to its 00h; a text that runs out of MenueText ends there.
    std::vector<QByteArray> entryTexts(int menu) const;
    // The command of an entry as the device finds it, or nullptr beyond MenueCmd.
    const MenuCommand *commandAt(int menu, qsizetype entry) const;
    int entryCount(int menu) const { return quint8(menueCmdPos[menu]); }
    // The line a byte of MenueText or a word of MenueCmd stands on; 0 when there is none.
    int textLineAt(qsizetype offset) const;
    int commandLineAt(qsizetype index) const;
};
