#pragma once

#include "devicetables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A character display of the device's size.
struct DisplaySize
{
    int columns = 20;
    int rows = 4;
};

// Where a walk finds the menus it shows, asked one menu and one entry at a time, so that a
// screen costs what its menu and its path cost, however large the rest: the tables read back
// (TableMenus), or the tree as the export writes it (TreeMenus).
class MenuSource
{
public:
    // A menu as the source names it: a menu number of the tables, a level list of the tree.
    using Menu = quintptr;

    // What Enter on an entry does.
    struct Command
    {
        enum class Kind {
            OpensMenu, // menu is the one opened
            Routine,   // text names the routine that runs
            NoRoutine, // text is what stands in its place (xxxxh), or empty
            Missing,   // the tables hold no command for it
        };
        Kind kind = Kind::Missing;
        Menu menu = 0;
        QString text;
    };

    virtual ~MenuSource() = default;

    virtual Menu topMenu() const = 0;
    virtual int entryCount(Menu menu) const = 0;
    // The bytes the device shows for an entry, up to its 00h.
    virtual QByteArray entryText(Menu menu, int entry) const = 0;
    // What the device meets when it reads the menu, for the status line; empty when nothing.
    virtual QString fault(Menu menu) const = 0;
    virtual Command command(Menu menu, int entry) const = 0;
    // The line above the display: "Hauptmenü" at the top, else the menu and the path of the
    // entries that lead to it.
    virtual QString title(Menu menu, const QStringList &path) const = 0;
};

// The four tables as the device reads them: a menu's texts begin at the sum of the text
// lengths of the menus before it, its commands at the sum of their entry counts.
class TableMenus : public MenuSource
{
public:
    explicit TableMenus(const DeviceTables &tables);

    Menu topMenu() const override { return 0; }
    int entryCount(Menu menu) const override;
    QByteArray entryText(Menu menu, int entry) const override;
    QString fault(Menu menu) const override;
    Command command(Menu menu, int entry) const override;
    QString title(Menu menu, const QStringList &path) const override;

private:
    struct ReadMenu
    {
        Menu menu = 0;
        bool read = false;
        std::vector<QByteArray> texts;
        qsizetype firstCommand = 0;
        QString fault;
    };
    const ReadMenu &read(Menu menu) const;

    const DeviceTables &m_tables;
    std::vector<qsizetype> m_textOffsets;
    std::vector<qsizetype> m_commandOffsets;
    // The walk asks for the entries of one menu again and again.
    mutable ReadMenu m_read;
};

// The menu as the device shows it: the display's lines, the cursor, the scrolling, the keys.
class MenuWalk
{
public:
    enum class Key { Up, Down, Enter, Back };

    // One level of the way to the entry shown: a menu and the entry of it chosen.
    struct Step
    {
        MenuSource::Menu menu = 0;
        int entry = 0;
    };

    // Walks the tables, from menu 0.
    MenuWalk(const DeviceTables &tables, DisplaySize size);
    // Walks source, which outlives the walk, from its top menu.
    MenuWalk(const MenuSource &source, DisplaySize size);

    void press(Key key);

    // Shows the entry that the last step of way names, reached through the steps before it, as
    // if the keys had led there: Back returns along the way. Within the menu shown, the
    // display scrolls only as far as the cursor needs; levels of the way shown before keep
    // where they were scrolled.
    void show(const std::vector<Step> &way);
    void setSize(DisplaySize size);
    DisplaySize size() const { return m_size; }
    // The character set the display shows the texts' bytes in.
    void setCharset(DisplayCharset charset) { m_charset = charset; }

    // A line naming the menu shown, the display in a frame with the cursor beside its line,
    // and, after Enter or Backspace, what the device did.
    QStringList screen() const;

    QString title() const;
    // The display's rows, each exactly as wide as the display.
    QStringList displayLines() const;
    // The row of the display the cursor stands on, or -1 in an empty menu.
    int cursorRow() const;
    const QString &status() const { return m_status; }

    MenuSource::Menu currentMenu() const { return m_current.menu; }
    int cursor() const { return m_current.cursor; }

private:
    struct Place
    {
        MenuSource::Menu menu = 0;
        int cursor = 0;
        int top = 0;
    };

    void open(MenuSource::Menu menu);
    void scrollToCursor(Place &place) const;

    std::unique_ptr<MenuSource> m_ownSource;
    const MenuSource &m_source;
    DisplaySize m_size;
    DisplayCharset m_charset = DisplayCharset::Windows1252;
    std::vector<Place> m_back;
    QStringList m_path;
    Place m_current;
    int m_entries = 0;
    QString m_status;
};
