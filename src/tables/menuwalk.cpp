#include "menuwalk.h"

#include "menureach.h"

namespace {

QString readableText(QByteArrayView bytes)
{
    return deviceText(bytes);
}

QString shownText(const QByteArray &text, int columns)
{
    return readableText(QByteArrayView(text).first(std::min<qsizetype>(text.size(), columns)))
        .leftJustified(columns, u' ');
}

} // namespace

MenuWalk::MenuWalk(const DeviceTables &tables, DisplaySize size) : m_tables(tables), m_size(size)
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
    open(0);
}

MenuWalk::ShownMenu MenuWalk::menuAt(int menu) const
{
    ShownMenu shown;
    if (size_t(menu) >= m_textOffsets.size() || size_t(menu) >= m_commandOffsets.size()) {
        shown.fault = QStringLiteral("Menü %1 hat keine Textlänge oder keine Anzahl der Menüpunkte.").arg(menu);
        return shown;
    }
    shown.firstCommand = m_commandOffsets[size_t(menu)];
    const int entries = quint8(m_tables.menueCmdPos[menu]);
    const QByteArrayView memory(m_tables.menueText);
    qsizetype position = m_textOffsets[size_t(menu)];
    for (int entry = 0; entry < entries; ++entry) {
        if (position >= memory.size()) {
            shown.fault = QStringLiteral("Der Text von Menüpunkt %1 liegt hinter dem Ende von MenueText.").arg(entry + 1);
            break;
        }
        qsizetype end = memory.indexOf('\0', position);
        if (end < 0) {
            shown.fault = QStringLiteral("Der Text von Menüpunkt %1 endet nicht vor dem Ende von MenueText.").arg(entry + 1);
            end = memory.size();
        }
        shown.texts.push_back(memory.sliced(position, end - position).toByteArray());
        position = end + 1;
    }
    return shown;
}

void MenuWalk::open(int menu)
{
    m_current = Place{menu, 0, 0};
    m_shown = menuAt(menu);
    m_status = m_shown.fault;
}

void MenuWalk::press(Key key)
{
    m_status.clear();
    const int entries = int(m_shown.texts.size());
    switch (key) {
    case Key::Up:
        if (m_current.cursor > 0)
            --m_current.cursor;
        break;
    case Key::Down:
        if (m_current.cursor + 1 < entries)
            ++m_current.cursor;
        break;
    case Key::Enter: {
        if (entries == 0)
            break;
        const qsizetype index = m_shown.firstCommand + m_current.cursor;
        if (index >= qsizetype(m_tables.menueCmd.size())) {
            m_status = QStringLiteral("Zu diesem Menüpunkt steht kein Kommando mehr in MenueCmd.");
            break;
        }
        const MenuCommand &command = m_tables.menueCmd[size_t(index)];
        if (!MenuReach::opensMenu(command, m_tables.menuCount())) {
            m_status = command.isWithoutRoutine()
                           ? QStringLiteral("Enter: keine Routine (%1).")
                                 .arg(command.text.isEmpty() ? QStringLiteral("leer") : command.text)
                           : QStringLiteral("Enter: springt die Routine %1 an.").arg(command.text);
            break;
        }
        const QString entryText = readableText(m_shown.texts[size_t(m_current.cursor)]);
        m_back.push_back(m_current);
        m_path.push_back(entryText);
        open(command.value);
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
    if (m_current.cursor < m_current.top)
        m_current.top = m_current.cursor;
    if (m_current.cursor >= m_current.top + m_size.rows)
        m_current.top = m_current.cursor - m_size.rows + 1;
}

QString MenuWalk::title() const
{
    if (m_path.empty())
        return QStringLiteral("Hauptmenü");
    return QStringLiteral("Menü %1: %2").arg(m_current.menu).arg(m_path.join(QStringLiteral(" > ")));
}

QStringList MenuWalk::screen() const
{
    QStringList lines;
    lines.append(title());
    const QString border = QStringLiteral("  +") + QString(m_size.columns, u'-') + u'+';
    lines.append(border);
    for (int row = 0; row < m_size.rows; ++row) {
        const int entry = m_current.top + row;
        const bool shown = entry < int(m_shown.texts.size());
        const QString text = shown ? shownText(m_shown.texts[size_t(entry)], m_size.columns) : QString(m_size.columns, u' ');
        lines.append((shown && entry == m_current.cursor ? QStringLiteral("> |") : QStringLiteral("  |")) + text + u'|');
    }
    lines.append(border);
    if (!m_status.isEmpty())
        lines.append(m_status);
    return lines;
}
