#include "menureach.h"

#include "devicelimits.h"
#include "menuname.h"
#include "nodetag.h"

#include <algorithm>
#include <numeric>
#include <string_view>

bool MenuReach::opensMenu(const MenuCommand &command, int menuCount)
{
    return command.isNumber && opensMenuWord(command.value, menuCount);
}

MenuReach::MenuReach(const DeviceTables &tables, const std::vector<bool> *meantAsRoutine)
    : m_tables(tables), m_parentMenu(size_t(tables.completeMenuCount()), notReached),
      m_parentEntry(size_t(tables.completeMenuCount()), -1), m_kinds(size_t(tables.completeMenuCount())),
      m_menuNames(size_t(tables.completeMenuCount())), m_levels(size_t(tables.completeMenuCount())),
      m_ambiguousTexts(size_t(tables.completeMenuCount())), m_outlines(size_t(tables.completeMenuCount()))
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

const MenuReach::MenuLevels &MenuReach::levels(int menu) const
{
    MenuLevels &levels = m_levels[size_t(menu)];
    if (levels.known)
        return levels;
    levels.known = true;
    // Read as DeviceTables::entryTexts reads them: where each text ends first, then the menu's
    // texts decoded at once into one string kept for the next menu, and each shown from there.
    const int menus = m_tables.completeMenuCount();
    if (menu >= menus || size_t(menu) >= m_tables.textOffsets.size())
        return levels;
    const QByteArrayView memory(m_tables.menueText);
    const qsizetype start = std::min(m_tables.textOffsets[size_t(menu)], memory.size());
    const qsizetype count = m_tables.entryCount(menu);
    m_textEnds.clear();
    qsizetype position = start;
    for (qsizetype entry = 0; entry < count && position < memory.size(); ++entry) {
        qsizetype end = memory.indexOf('\0', position);
        if (end < 0)
            end = memory.size();
        m_textEnds.push_back(end);
        position = end + 1;
    }
    const qsizetype bytes = m_textEnds.empty() ? 0 : m_textEnds.back() - start;
    decodeDeviceText(m_decoded, memory.sliced(start, bytes));
    // A level is at most its text and the cut's mark.
    levels.text.reserve(bytes + qsizetype(m_textEnds.size()));
    levels.ends.reserve(m_textEnds.size());
    position = start;
    for (const qsizetype end : m_textEnds) {
        EntryPath::appendLevelText(levels.text, QStringView(m_decoded).sliced(position - start, end - position));
        levels.ends.push_back(int(levels.text.size()));
        position = end + 1;
    }
    return levels;
}

QString MenuReach::entryText(int menu, qsizetype entry) const
{
    const MenuLevels &texts = levels(menu);
    if (entry < 0 || entry >= texts.count())
        return QStringLiteral("Eintrag %1").arg(entry + 1);
    return texts.level(entry).toString();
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
        // Sorted rather than counted in a QHash: Qt 6.4 allocates inside its noexcept insertion,
        // where running out of memory ends the program instead of refusing.
        const qsizetype count = m_tables.entryCount(menu);
        const MenuLevels &levelsOfMenu = levels(menu);
        // Entries beyond the menu's texts are named by their number.
        std::vector<QString> numbered;
        numbered.reserve(size_t(std::max<qsizetype>(0, count - levelsOfMenu.count())));
        // Only which texts are the same counts, so any order that keeps them together serves:
        // the standard library's, compared in place.
        std::vector<std::u16string_view> texts;
        texts.reserve(size_t(count));
        const auto view = [](QStringView text) { return std::u16string_view(text.utf16(), size_t(text.size())); };
        for (qsizetype e = 0; e < count; ++e) {
            if (e < levelsOfMenu.count()) {
                texts.push_back(view(levelsOfMenu.level(e)));
            } else {
                numbered.push_back(entryText(menu, e));
                texts.push_back(view(numbered.back()));
            }
        }
        std::vector<qsizetype> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](qsizetype a, qsizetype b) { return texts[size_t(a)] < texts[size_t(b)]; });
        std::vector<bool> ambiguous(static_cast<size_t>(count));
        for (size_t i = 0; i < order.size(); ++i) {
            const std::u16string_view text = texts[size_t(order[i])];
            const bool sameAsNext = i + 1 < order.size() && texts[size_t(order[i + 1])] == text;
            const bool sameAsPrevious = i > 0 && texts[size_t(order[i - 1])] == text;
            ambiguous[size_t(order[i])] = text.empty() || sameAsNext || sameAsPrevious;
        }
        flags = std::move(ambiguous);
    }
    return entry < 0 || entry >= qsizetype(flags.size()) || flags[size_t(entry)];
}

QString MenuReach::quotedMenuName(int menu) const
{
    if (menu <= 0 || !isReached(menu))
        return u'„' + menuName(menu) + u'“';
    QString name;
    appendOutlineNumberInFront(name, parentMenu(menu), parentEntry(menu));
    return name + u'„' + menuName(menu) + u'“';
}

QString MenuReach::quotedEntryName(int menu, qsizetype entry) const
{
    QString name;
    appendQuotedEntryName(name, menu, entry);
    return name;
}

const MenuReach::MenuOutline &MenuReach::menuOutline(int menu) const
{
    // Worked out from the top down, so that each menu's is built on its parent's without recursion.
    std::vector<int> unknown;
    for (int m = menu; !m_outlines[size_t(m)].known; m = parentMenu(m)) {
        unknown.push_back(m);
        if (m == 0)
            break;
    }
    constexpr qsizetype maxCharacters = 72;
    for (auto m = unknown.rbegin(); m != unknown.rend(); ++m) {
        MenuOutline &outline = m_outlines[size_t(*m)];
        outline.known = true;
        if (*m == 0)
            continue;
        const MenuOutline &above = m_outlines[size_t(parentMenu(*m))];
        outline.ambiguousAbove = above.ambiguousAbove || isTextAmbiguous(parentMenu(*m), parentEntry(*m));
        const QString own = QString::number(parentEntry(*m) + 1);
        outline.isLong = above.isLong || above.number.size() + own.size() + 1 > maxCharacters;
        if (!outline.isLong)
            outline.number = above.number + own + u'.';
    }
    return m_outlines[size_t(menu)];
}

// "1.2 " where a level of the entry's path is ambiguous; a long number keeps its nearest levels.
void MenuReach::appendOutlineNumberInFront(QString &text, int menu, qsizetype entry) const
{
    const MenuOutline &outline = menuOutline(menu);
    if (!outline.ambiguousAbove && !isTextAmbiguous(menu, entry))
        return;
    constexpr qsizetype maxCharacters = 72;
    // Until the whole number is longer than a cut one may be, no level of it is cut.
    const qsizetype start = text.size();
    text += outline.number;
    appendNumber(text, entry + 1);
    if (!outline.isLong && text.size() - start <= maxCharacters) {
        text += u' ';
        return;
    }
    text.truncate(start);
    QString number = QString::number(entry + 1);
    for (int m = menu; m > 0; m = parentMenu(m)) {
        if (number.size() > maxCharacters) {
            text += QStringLiteral("….") + number + u' ';
            return;
        }
        number.prepend(u'.');
        number.prepend(QString::number(parentEntry(m) + 1));
    }
    text += number + u' ';
}

void MenuReach::appendEntryName(QString &text, int menu, qsizetype entry) const
{
    const MenuLevels &texts = levels(menu);
    QString numbered;
    const QStringView level = entry >= 0 && entry < texts.count() ? texts.level(entry)
                                                                  : QStringView(numbered = entryText(menu, entry));
    if (menu == 0) {
        text += level;
        return;
    }
    // The path kept for reuse, so that a menu's name and the entry are put together in place.
    m_path.truncate(0);
    m_path.append(QStringView(menuName(menu)));
    if (EntryPath::appendLevel(m_path, level)) {
        text += m_path;
        return;
    }
    text += entryName(menu, entry);
}

void MenuReach::appendQuotedEntryName(QString &text, int menu, qsizetype entry) const
{
    if (menu != 0 && !isReached(menu)) {
        text += u'„';
        text += u'“';
        return;
    }
    appendOutlineNumberInFront(text, menu, entry);
    text += u'„';
    appendEntryName(text, menu, entry);
    text += u'“';
}
