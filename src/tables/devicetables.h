#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One value of MenueCmd: a number the assembler reads (0003h, 3) or a symbol, the label of a
// routine (MessU, xxxxh) whose address only the assembler knows. The written text is kept, so
// that a routine comes back as it was written.
struct MenuCommand
{
    QString text;
    bool isNumber = false;
    quint16 value = 0;

    // "xxxxh", the export's placeholder for an entry without a routine, or nothing at all.
    bool isWithoutRoutine() const;
    // The form the export gives a submenu: four upper-case hexadecimal digits and "h".
    bool isWrittenAsMenuNumber() const;
};

// Where a menu's texts and commands stand in the file: the export writes one line per menu
// in MenueText and in MenueCmd.
struct MenuTextLine
{
    int lineNumber = 0;
    QString operands;     // the line as written, behind its directive
    qsizetype offset = 0; // where its bytes start in MenueText
    qsizetype size = 0;
};

struct MenuCommandLine
{
    int lineNumber = 0;
    qsizetype first = 0; // index of its first command in MenueCmd
    qsizetype count = 0;
};

// The four tables as the device holds them in memory, and the lines they were read from.
struct DeviceTables
{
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

    // The device's number of menus, menu 0 included: one text length per menu. A command not
    // above it is a menu to show.
    int menuCount() const { return int(menueEntrys.size()); }
    // The menus whose four tables all have a value or a line; the others are incomplete.
    int completeMenuCount() const;
    // The texts of one menu's line, each without its closing 00h; a last text without 00h
    // is included.
    std::vector<QByteArray> entryTexts(int menu) const;
    const MenuCommand *commandAt(int menu, qsizetype entry) const;
};
