#include "menureach.h"

#include "devicelimits.h"
#include "menuname.h"

#include <QHash>

bool MenuReach::opensMenu(const MenuCommand &command, int menuCount)
{
    return command.isNumber && opensMenuWord(command.value, menuCount);
}

MenuReach::MenuReach(const DeviceTables &tables, const std::vector<bool> *meantAsRoutine)
    : m_tables(tables), m_parentMenu(size_t(tables.completeMenuCount()), notReached),
      m_parentEntry(size_t(tables.completeMenuCount()), -1), m_kinds(size_t(tables.completeMenuCount())),
      m_menuNames(size_t(tables.completeMenuCount())), m_entryTexts(size_t(tables.completeMenuCount())),
      m_ambiguousTexts(size_t(tables.completeMenuCount()))
{
    for (size_t menu = 0; menu < m_kinds.size(); ++menu)
        m_kinds[menu].assign(size_t(tables.entryCount(int(menu))), Command::Unwalked);
    if (m_kinds.empty())
        return;

    const int menuCount = tables.menuCount();
    m_parentMenu[0] = -1;
    // The menus in the order the walk meets them, menu 0 first.
    std::vector<int> walkOrder{0};
    for (size_t next = 0; next < walkOrder.size(); ++next) {
        const int menu = walkOrder[next];
        std::vector<Command> &kinds = m_kinds[size_t(menu)];
        for (qsizetype entry = 0; entry < qsizetype(kinds.size()); ++entry) {
            const MenuCommand *found = tables.commandAt(menu, entry);
            Command &kind = kinds[size_t(entry)];
            if (!found) {
                kind = Command::Missing;
                continue;
            }
            const MenuCommand &command = *found;
            if (!opensMenu(command, menuCount)) {
                kind = Command::Routine;
                continue;
            }
            // Only a menu file says which entries are meant as routines; in an assembler file a
            // command is what the device makes of its value.
            const size_t flat = size_t(tables.commandOffsets[size_t(menu)] + entry);
            const bool routine = meantAsRoutine && flat < meantAsRoutine->size() && (*meantAsRoutine)[flat];
            if (routine) {
                kind = Command::RoutineAsMenu;
                continue;
            }
            const int target = command.value;
            if (target == 0 || target >= menuCount || size_t(target) >= m_kinds.size()) {
                kind = Command::NoSuchMenu;
            } else if (isAbove(target, menu)) {
                kind = Command::OwnSubtree;
            } else if (isReached(target)) {
                kind = Command::MenuReachedTwice;
            } else {
                kind = Command::Submenu;
                m_parentMenu[size_t(target)] = menu;
                m_parentEntry[size_t(target)] = entry;
                walkOrder.push_back(target);
            }
        }
    }
}

MenuReach::Command MenuReach::commandKind(int menu, qsizetype entry) const
{
    return m_kinds[size_t(menu)][size_t(entry)];
}

bool MenuReach::isAbove(int ancestor, int menu) const
{
    for (int m = menu; m >= 0; m = m_parentMenu[size_t(m)]) {
        if (m == ancestor)
            return true;
    }
    return false;
}

QString MenuReach::entryText(int menu, qsizetype entry) const
{
    std::vector<QByteArray> &texts = m_entryTexts[size_t(menu)];
    if (texts.empty())
        texts = m_tables.entryTexts(menu);
    if (entry < 0 || entry >= qsizetype(texts.size()))
        return QStringLiteral("Eintrag %1").arg(entry + 1);
    return EntryPath::level(deviceText(texts[size_t(entry)]));
}

const QString &MenuReach::menuName(int menu) const
{
    static const QString none;
    if (menu <= 0 || size_t(menu) >= m_menuNames.size() || !isReached(menu))
        return none;
    // Named from the top down, so that each name is built on its parent's without recursion.
    std::vector<int> unnamed;
    for (int m = menu; m > 0 && m_menuNames[size_t(m)].isEmpty(); m = parentMenu(m))
        unnamed.push_back(m);
    for (auto m = unnamed.rbegin(); m != unnamed.rend(); ++m)
        m_menuNames[size_t(*m)] = entryName(parentMenu(*m), parentEntry(*m));
    return m_menuNames[size_t(menu)];
}

QString MenuReach::entryName(int menu, qsizetype entry) const
{
    if (menu != 0 && !isReached(menu))
        return QString();
    const QString text = entryText(menu, entry);
    if (menu == 0)
        return text;
    // Named as the export names entries. Where the menu's own name was not cut, the entry's
    // path is that name and the entry.
    QString path = menuName(menu);
    if (EntryPath::appendLevel(path, text))
        return path;
    // Built from the entry upwards, so that a deep path costs no more than the levels shown.
    path = text;
    for (int level = menu; level > 0; level = parentMenu(level)) {
        if (!EntryPath::prependLevel(path, entryText(parentMenu(level), parentEntry(level))))
            break;
    }
    return path;
}

// Whether the entry's text is empty or another entry of its menu shows the same; worked out
// once for each menu that a message names.
bool MenuReach::isTextAmbiguous(int menu, qsizetype entry) const
{
    std::vector<bool> &flags = m_ambiguousTexts[size_t(menu)];
    if (flags.empty()) {
        const qsizetype count = m_tables.entryCount(menu);
        QHash<QString, int> uses;
        std::vector<QString> texts;
        texts.reserve(size_t(count));
        for (qsizetype e = 0; e < count; ++e) {
            texts.push_back(entryText(menu, e));
            ++uses[texts.back()];
        }
        flags.reserve(size_t(count));
        for (const QString &text : texts)
            flags.push_back(text.isEmpty() || uses.value(text) > 1);
    }
    return entry < 0 || entry >= qsizetype(flags.size()) || flags[size_t(entry)];
}

// "1.2 " where a level of the entry's path is ambiguous, else empty; a long number keeps its
// nearest levels.
QString MenuReach::outlineNumberInFront(int menu, qsizetype entry) const
{
    bool ambiguous = false;
    for (int m = menu, e = int(entry); m >= 0 && !ambiguous; e = int(parentEntry(m)), m = parentMenu(m))
        ambiguous = isTextAmbiguous(m, e);
    if (!ambiguous)
        return QString();
    constexpr qsizetype maxCharacters = 72;
    QString number = QString::number(entry + 1);
    for (int m = menu; m > 0; m = parentMenu(m)) {
        if (number.size() > maxCharacters)
            return QStringLiteral("….") + number + u' ';
        number.prepend(u'.');
        number.prepend(QString::number(parentEntry(m) + 1));
    }
    return number + u' ';
}

QString MenuReach::quotedMenuName(int menu) const
{
    if (menu <= 0 || !isReached(menu))
        return u'„' + menuName(menu) + u'“';
    return outlineNumberInFront(parentMenu(menu), parentEntry(menu)) + u'„' + menuName(menu) + u'“';
}

QString MenuReach::quotedEntryName(int menu, qsizetype entry) const
{
    const QString name = u'„' + entryName(menu, entry) + u'“';
    if (menu != 0 && !isReached(menu))
        return name;
    return outlineNumberInFront(menu, entry) + name;
}
