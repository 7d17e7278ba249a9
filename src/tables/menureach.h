#pragma once

#include "devicetables.h"

#include <QString>

#include <vector>

// How the device gets from menu 0 to the other menus: a command not above the number of
// menus opens that menu. The menus are walked breadth-first from menu 0, and every command
// is sorted by what it does there.
class MenuReach
{
public:
    enum class Command {
        Routine,          // above the number of menus, or a symbol
        Submenu,          // opens a menu met here for the first time
        NoSuchMenu,       // a menu number outside 1 to the number of menus - 1
        MenuReachedTwice, // opens a menu that another entry opens already
        OwnSubtree,       // opens its own menu or one of the menus above it
        RoutineAsMenu,    // meant as a routine, but a number the device opens as a menu
        Unwalked,         // stands in a menu that no entry opens
        Missing,          // beyond the end of MenueCmd
    };

    // meantAsRoutine, one flag per command of MenueCmd, says which numbers are routines; without
    // it every value not above the number of menus is a menu, as the device takes it.
    explicit MenuReach(const DeviceTables &tables, const std::vector<bool> *meantAsRoutine = nullptr);

    // Whether the device opens command as a menu: a number not above the number of menus.
    static bool opensMenu(const MenuCommand &command, int menuCount);

    // The commands of menu, in entry order; menus without a line have none.
    Command commandKind(int menu, qsizetype entry) const;
    bool isReached(int menu) const { return m_parentMenu[size_t(menu)] != notReached; }
    // The menu and entry that open menu; -1 for menu 0.
    int parentMenu(int menu) const { return m_parentMenu[size_t(menu)]; }
    qsizetype parentEntry(int menu) const { return m_parentEntry[size_t(menu)]; }

    // "Start > Messen": the display texts of the entries that lead to menu; empty for menu 0 and
    // for a menu that no entry opens.
    const QString &menuName(int menu) const;
    // "Start > Messen > Spannung", a deep path from its nearest levels; empty in a menu that no
    // entry opens.
    QString entryName(int menu, qsizetype entry) const;
    // The display text of one entry as a message shows it.
    QString entryText(int menu, qsizetype entry) const;
    // The names of a menu and an entry quoted for a message, „Start > Messen“; where a level's
    // text is empty or a sibling's the same, the name could be another's, and the outline
    // number the recovered menu file gives it comes first: 1.2 „Start > “.
    QString quotedMenuName(int menu) const;
    QString quotedEntryName(int menu, qsizetype entry) const;
    // The same name put behind text, built from what is kept for the entry's menu, so that
    // naming each entry of a menu allocates nothing beyond text's own growth.
    void appendQuotedEntryName(QString &text, int menu, qsizetype entry) const;

private:
    static constexpr int notReached = -2;

    bool isAbove(int ancestor, int menu) const;
    bool isTextAmbiguous(int menu, qsizetype entry) const;
    // The levels of a menu's entries, as a message shows them, in one string.
    struct MenuLevels
    {
        bool known = false;
        QString text;
        std::vector<int> ends; // the end of each entry's level in text
        qsizetype count() const { return qsizetype(ends.size()); }
        QStringView level(qsizetype entry) const
        {
            const int start = entry == 0 ? 0 : ends[size_t(entry) - 1];
            return QStringView(text).sliced(start, ends[size_t(entry)] - start);
        }
    };
    const MenuLevels &levels(int menu) const;
    // What an entry's outline number takes from its menu: "30.16." in front of the entry's own
    // number and whether a level above it is ambiguous, worked out once from the menu above.
    struct MenuOutline
    {
        bool known = false;
        bool ambiguousAbove = false;
        bool isLong = false; // too long to keep; such a number is built level by level
        QString number;
    };
    const MenuOutline &menuOutline(int menu) const;
    void appendOutlineNumberInFront(QString &text, int menu, qsizetype entry) const;
    void appendEntryName(QString &text, int menu, qsizetype entry) const;

    const DeviceTables &m_tables;
    std::vector<int> m_parentMenu;
    std::vector<qsizetype> m_parentEntry;
    std::vector<std::vector<Command>> m_kinds;
    mutable std::vector<QString> m_menuNames;
    mutable std::vector<MenuLevels> m_levels;
    mutable QString m_decoded;
    mutable std::vector<qsizetype> m_textEnds;
    mutable std::vector<std::vector<bool>> m_ambiguousTexts;
    mutable std::vector<MenuOutline> m_outlines;
    mutable QString m_path;
};
