#include "menuwalk.h"

#include "menureach.h"

#include <algorithm>

namespace {

QString shownText(const QByteArray &text, int columns, DisplayCharset charset)
{
    return deviceText(QByteArrayView(text).first(std::min<qsizetype>(text.size(), columns)), charset)
        .leftJustified(columns, u' ');
}

} // namespace

// Builds its own sums, so the tables need no computeOffsets() first. Only a reference to the
// tables is kept: they must outlive this object and stay unchanged, or the sums and m_read no
// longer match them.
TableMenus::TableMenus(const DeviceTables &tables) : m_tables(tables)
{
    qsizetype text = 0;
    qsizetype commands = 0;
    for (qsizetype menu = 0; menu < tables.menueEntrys.size(); ++menu) {
        m_textOffsets.push_back(text);
        text += quint8(tables.menueEntrys[menu]);
    }
    for (qsizetype menu = 0; menu < tables.menueCmdPos.size(); ++menu) {
        m_commandOffsets.push_back(commands);
        commands += quint8(tables.menueCmdPos[menu]);
    }
}

// The result refers to m_read, so reading another menu overwrites it; callers take what they need
// at once.
const TableMenus::ReadMenu &TableMenus::read(Menu menu) const
{
    // Menu 0 is a real menu and also the default number, so the read flag has to tell an empty
    // cache from menu 0.
    if (m_read.read && m_read.menu == menu)
        return m_read;
    m_read = ReadMenu{menu, true, {}, 0, {}};
    if (menu >= m_textOffsets.size() || menu >= m_commandOffsets.size()) {
        m_read.fault = QStringLiteral("Menü %1 hat keine Textlänge oder keine Anzahl der Menüpunkte.").arg(menu);
        return m_read;
    }
    m_read.firstCommand = m_commandOffsets[menu];
    const int entries = quint8(m_tables.menueCmdPos[qsizetype(menu)]);
    const QByteArrayView memory(m_tables.menueText);
    qsizetype position = m_textOffsets[menu];
    for (int entry = 0; entry < entries; ++entry) {
        if (position >= memory.size()) {
            m_read.fault =
                QStringLiteral("Der Text von Menüpunkt %1 liegt hinter dem Ende von MenueText.").arg(entry + 1);
            break;
        }
        qsizetype end = memory.indexOf('\0', position);
        if (end < 0) {
            m_read.fault =
                QStringLiteral("Der Text von Menüpunkt %1 endet nicht vor dem Ende von MenueText.").arg(entry + 1);
            // The unfinished text is still shown, up to the end of the table. Position then lies
            // beyond the end, so a further entry stops the loop above.
            end = memory.size();
        }
        m_read.texts.push_back(memory.sliced(position, end - position).toByteArray());
        position = end + 1;
    }
    return m_read;
}

// Counts the texts found, which can be fewer than MenueCmdPos says when MenueText ends early; the
// cursor thus stays on entries that have a text.
int TableMenus::entryCount(Menu menu) const
{
    return int(read(menu).texts.size());
}

QByteArray TableMenus::entryText(Menu menu, int entry) const
{
    const ReadMenu &shown = read(menu);
    return entry >= 0 && size_t(entry) < shown.texts.size() ? shown.texts[size_t(entry)] : QByteArray();
}

QString TableMenus::fault(Menu menu) const
{
    return read(menu).fault;
}

MenuSource::Command TableMenus::command(Menu menu, int entry) const
{
    const qsizetype index = read(menu).firstCommand + entry;
    if (index >= qsizetype(m_tables.menueCmd.size()))
        return {};
    const MenuCommand &command = m_tables.menueCmd[size_t(index)];
    if (MenuReach::opensMenu(command, m_tables.menuCount()))
        return {Command::Kind::OpensMenu, command.value, {}};
    return {command.isWithoutRoutine() ? Command::Kind::NoRoutine : Command::Kind::Routine, 0, command.writtenText()};
}

QString TableMenus::title(Menu menu, const QStringList &path) const
{
    // The path decides, not the number: menu 0 opened again from an entry is titled as a menu with
    // its path.
    if (path.empty())
        return QStringLiteral("Hauptmenü");
    return QStringLiteral("Menü %1: %2").arg(menu).arg(path.join(QStringLiteral(" > ")));
}

// m_ownSource is declared before m_source and so is built first; swapping the two members would
// bind the reference through an empty pointer.
MenuWalk::MenuWalk(const DeviceTables &tables, DisplaySize size)
    : m_ownSource(std::make_unique<TableMenus>(tables)), m_source(*m_ownSource), m_size(size)
{
    open(m_source.topMenu());
}

MenuWalk::MenuWalk(const MenuSource &source, DisplaySize size) : m_source(source), m_size(size)
{
    open(m_source.topMenu());
}

// Starts at the first entry, unscrolled. m_back and m_path are left alone; the callers keep them
// in step.
void MenuWalk::open(MenuSource::Menu menu)
{
    m_current = Place{menu, 0, 0};
    m_entries = m_source.entryCount(menu);
    m_status = m_source.fault(menu);
}

// Moves the window no further than needed: with 4 rows, top 0 and cursor 5, top becomes 2 and the
// cursor stands on the last row.
void MenuWalk::scrollToCursor(Place &place) const
{
    if (place.cursor < place.top)
        place.top = place.cursor;
    if (place.cursor >= place.top + m_size.rows)
        place.top = place.cursor - m_size.rows + 1;
}

void MenuWalk::press(Key key)
{
    m_status.clear();
    switch (key) {
    case Key::Up:
        if (m_current.cursor > 0)
            --m_current.cursor;
        break;
    case Key::Down:
        if (m_current.cursor + 1 < m_entries)
            ++m_current.cursor;
        break;
    case Key::Enter: {
        if (m_entries == 0)
            break;
        const MenuSource::Command command = m_source.command(m_current.menu, m_current.cursor);
        switch (command.kind) {
        case MenuSource::Command::Kind::Missing:
            m_status = QStringLiteral("Zu diesem Menüpunkt steht kein Kommando mehr in MenueCmd.");
            break;
        case MenuSource::Command::Kind::NoRoutine:
            m_status = QStringLiteral("Enter: keine Routine (%1).")
                           .arg(command.text.isEmpty() ? QStringLiteral("leer") : command.text);
            break;
        case MenuSource::Command::Kind::Routine:
            m_status = QStringLiteral("Enter: springt die Routine %1 an.").arg(command.text);
            break;
        case MenuSource::Command::Kind::OpensMenu: {
            const QString entryText = deviceText(m_source.entryText(m_current.menu, m_current.cursor), m_charset);
            m_back.push_back(m_current);
            m_path.push_back(entryText);
            open(command.menu);
            break;
        }
        }
        break;
    }
    case Key::Back:
        if (m_back.empty()) {
            m_status = QStringLiteral("Zurück: schon im Hauptmenü.");
            break;
        }
        const Place place = m_back.back();
        m_back.pop_back();
        m_path.pop_back();
        open(place.menu);
        m_current = place;
        break;
    }
    scrollToCursor(m_current);
}

void MenuWalk::show(const std::vector<Step> &way)
{
    if (way.empty()) {
        m_back.clear();
        m_path.clear();
        open(m_source.topMenu());
        return;
    }
    std::vector<Place> back;
    QStringList path;
    Place current;
    for (size_t level = 0; level < way.size(); ++level) {
        Place place{way[level].menu, way[level].entry, 0};
        // A level shown before stays scrolled where it was; a device never scrolls further than
        // its last entry needs.
        const Place *before = level < m_back.size() ? &m_back[level] : level == m_back.size() ? &m_current : nullptr;
        if (before && before->menu == place.menu)
            place.top = std::min(before->top, std::max(0, m_source.entryCount(place.menu) - m_size.rows));
        scrollToCursor(place);
        if (level + 1 == way.size()) {
            current = place;
            break;
        }
        back.push_back(place);
        path.append(deviceText(m_source.entryText(place.menu, place.cursor), m_charset));
    }
    m_back = std::move(back);
    m_path = std::move(path);
    m_current = current;
    m_entries = m_source.entryCount(current.menu);
    m_status = m_source.fault(current.menu);
}

void MenuWalk::setSize(DisplaySize size)
{
    m_size = size;
    // The levels above are scrolled too, so that Back finds its cursor inside the new display.
    for (Place &place : m_back)
        scrollToCursor(place);
    scrollToCursor(m_current);
}

QString MenuWalk::title() const
{
    return m_source.title(m_current.menu, m_path);
}

QStringList MenuWalk::displayLines() const
{
    QStringList lines;
    for (int row = 0; row < m_size.rows; ++row) {
        const int entry = m_current.top + row;
        lines.append(entry < m_entries ? shownText(m_source.entryText(m_current.menu, entry), m_size.columns, m_charset)
                                       : QString(m_size.columns, u' '));
    }
    return lines;
}

// The -1 matches no row in screen(), so an empty menu is drawn without a cursor mark.
int MenuWalk::cursorRow() const
{
    return m_current.cursor < m_entries ? m_current.cursor - m_current.top : -1;
}

QStringList MenuWalk::screen() const
{
    QStringList lines;
    lines.append(title());
    const QString border = QStringLiteral("  +") + QString(m_size.columns, u'-') + u'+';
    lines.append(border);
    const int cursor = cursorRow();
    const QStringList display = displayLines();
    // Both prefixes are as wide as the border's, which keeps the frame straight whichever row has
    // the cursor.
    for (int row = 0; row < m_size.rows; ++row)
        lines.append((row == cursor ? QStringLiteral("> |") : QStringLiteral("  |")) + display[row] + u'|');
    lines.append(border);
    if (!m_status.isEmpty())
        lines.append(m_status);
    return lines;
}
