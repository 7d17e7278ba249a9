#pragma once

#include "devicetables.h"

#include <QString>
#include <QStringList>

#include <vector>

// A character display of the device's size.
struct DisplaySize
{
    int columns = 20;
    int rows = 4;
};

// The menu as the device shows it, from the tables alone: a menu's texts begin at the sum of
// the text lengths of the menus before it, its commands at the sum of their entry counts.
class MenuWalk
{
public:
    enum class Key { Up, Down, Enter, Back };

    MenuWalk(const DeviceTables &tables, DisplaySize size);

    void press(Key key);

    // A line naming the menu shown, the display in a frame with the cursor beside its line,
    // and, after Enter or Backspace, what the device did.
    QStringList screen() const;

    int currentMenu() const { return m_current.menu; }
    int cursor() const { return m_current.cursor; }

private:
    struct Place
    {
        int menu = 0;
        int cursor = 0;
        int top = 0;
    };

    struct ShownMenu
    {
        std::vector<QByteArray> texts;
        qsizetype firstCommand = 0;
        QString fault;
    };

    ShownMenu menuAt(int menu) const;
    void open(int menu);
    QString title() const;

    const DeviceTables &m_tables;
    DisplaySize m_size;
    std::vector<qsizetype> m_textOffsets;
    std::vector<qsizetype> m_commandOffsets;
    std::vector<Place> m_back;
    QStringList m_path;
    Place m_current;
    ShownMenu m_shown;
    QString m_status;
};
