#include "tablecompare.h"

#include "asmoperand.h"
#include "menureach.h"
#include "quotedtext.h"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A command over symbols as the assembler reads it: without the blanks outside quotes.
QString spelling(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype end = endOfQuoted(text, i);
            const qsizetype stop = end < 0 ? text.size() : end;
            result += text.sliced(i, stop - i);
            i = stop - 1;
        } else if (c != u' ' && c != u'\t') {
            result += c;
        }
    }
    return result;
}

// A menu's texts one after the other, as the device reads them from where its texts start,
// each up to its 00h; nothing beyond MenueText.
class TextCursor
{
public:
    TextCursor(const DeviceTables &tables, int menu)
        : m_memory(tables.menueText), m_position(tables.textOffsets[size_t(menu)])
    {}

    QByteArrayView next()
    {
        if (m_position >= m_memory.size())
            return {};
        qsizetype end = m_memory.indexOf('\0', m_position);
        if (end < 0)
            end = m_memory.size();
        const QByteArrayView text = m_memory.sliced(m_position, end - m_position);
        m_position = end + 1;
        return text;
    }

private:
    QByteArrayView m_memory;
    qsizetype m_position;
};

class Comparer
{
public:
    Comparer(const DeviceTables &expected, const DeviceTables &actual, const QString &actualName)
        : m_expected(expected), m_actual(actual), m_actualName(actualName),
          m_toActual(size_t(expected.completeMenuCount()), -1), m_toExpected(size_t(actual.completeMenuCount()), -1)
    {}

    TableComparison run()
    {
        const int expectedMenus = m_expected.completeMenuCount();
        const int actualMenus = m_actual.completeMenuCount();
        if (expectedMenus > 0 && actualMenus > 0) {
            pair(0, 0);
            while (!m_pending.empty() && m_comparison.result != TableComparison::Result::Different) {
                const auto [expected, actual] = m_pending.front();
                m_pending.pop_front();
                compareMenu(expected, actual);
            }
        }
        if (m_comparison.result == TableComparison::Result::Different)
            return std::move(m_comparison);
        if (expectedMenus != actualMenus) {
            const int menu = std::min(expectedMenus, actualMenus);
            differ(menu < actualMenus ? m_actual.textLineAt(m_actual.textOffsets[size_t(menu)]) : 0,
                   QStringLiteral("„%1“ hat %2 Menüs, der Export %3.")
                       .arg(m_actualName)
                       .arg(actualMenus)
                       .arg(expectedMenus));
        }
        return std::move(m_comparison);
    }

private:
    void pair(int expected, int actual)
    {
        m_toActual[size_t(expected)] = actual;
        m_toExpected[size_t(actual)] = expected;
        if (expected != actual)
            m_comparison.result = TableComparison::Result::Renumbered;
        m_pending.emplace_back(expected, actual);
    }

    void differ(int line, QString difference)
    {
        if (m_comparison.result == TableComparison::Result::Different)
            return;
        m_comparison.result = TableComparison::Result::Different;
        m_comparison.difference = std::move(difference);
        m_comparison.actualLine = line;
    }

    // The names of menus and entries, walked only for the message of a difference.
    const MenuReach &reach()
    {
        if (!m_reach)
            m_reach.emplace(m_expected);
        return *m_reach;
    }

    QString menuName(int menu)
    {
        return menu == 0 ? QStringLiteral("im Hauptmenü")
                         : QStringLiteral("im Menü %1").arg(reach().quotedMenuName(menu));
    }

    QString entryName(int menu, qsizetype entry)
    {
        return QStringLiteral("bei Eintrag %1").arg(reach().quotedEntryName(menu, entry));
    }

    int commandLine(int actual, qsizetype entry) const
    {
        return m_actual.commandLineAt(m_actual.commandOffsets[size_t(actual)] + entry);
    }

    void compareMenu(int expected, int actual)
    {
        const qsizetype entries = m_expected.entryCount(expected);
        const int textLine = m_actual.textLineAt(m_actual.textOffsets[size_t(actual)]);
        if (m_actual.entryCount(actual) != entries) {
            differ(textLine, QStringLiteral("%1: %2 Einträge statt %3.")
                                 .arg(menuName(expected))
                                 .arg(m_actual.entryCount(actual))
                                 .arg(entries));
            return;
        }
        TextCursor meantTexts(m_expected, expected);
        TextCursor shownTexts(m_actual, actual);
        for (qsizetype entry = 0; entry < entries; ++entry) {
            const QByteArrayView meant = meantTexts.next();
            const QByteArrayView shown = shownTexts.next();
            if (shown != meant) {
                differ(textLine, QStringLiteral("%1: das Gerät zeigt %2 statt %3.")
                                     .arg(entryName(expected, entry), QuotedText::quoted(deviceText(shown)),
                                          QuotedText::quoted(deviceText(meant))));
                return;
            }
            if (!compareCommand(expected, actual, entry))
                return;
        }
    }

    bool compareCommand(int expected, int actual, qsizetype entry)
    {
        const MenuCommand *meant = m_expected.commandAt(expected, entry);
        const MenuCommand *found = m_actual.commandAt(actual, entry);
        const int line = commandLine(actual, entry);
        if (!meant || !found) {
            differ(line, QStringLiteral("%1: das Kommando fehlt.").arg(entryName(expected, entry)));
            return false;
        }
        const bool opensMeant = MenuReach::opensMenu(*meant, m_expected.menuCount());
        const bool opensFound = MenuReach::opensMenu(*found, m_actual.menuCount());
        if (opensMeant != opensFound) {
            differ(line, opensFound ? QStringLiteral("%1: das Gerät öffnet mit %2 ein Menü, statt %3 anzuspringen.")
                                          .arg(entryName(expected, entry), QuotedText::quoted(found->writtenText()),
                                               QuotedText::quoted(meant->writtenText()))
                                    : QStringLiteral("%1: das Gerät springt %2 an, statt ein Menü zu öffnen.")
                                          .arg(entryName(expected, entry), QuotedText::quoted(found->writtenText())));
            return false;
        }
        if (opensMeant)
            return compareSubmenu(expected, entry, *meant, *found, line);
        const bool same = meant->isNumber == found->isNumber
                          && (meant->isNumber
                                  ? meant->value == found->value
                                  : meant->text == found->text
                                        || spelling(meant->writtenText()) == spelling(found->writtenText()));
        if (!same)
            differ(line, QStringLiteral("%1: das Gerät springt %2 an statt %3.")
                             .arg(entryName(expected, entry), QuotedText::quoted(found->writtenText()),
                                  QuotedText::quoted(meant->writtenText())));
        return same;
    }

    bool compareSubmenu(int expected, qsizetype entry, const MenuCommand &meant, const MenuCommand &found, int line)
    {
        const int meantMenu = meant.value;
        const int foundMenu = found.value;
        const bool inRange = meantMenu < m_expected.completeMenuCount() && foundMenu < m_actual.completeMenuCount();
        const bool consistent = inRange
                                && (m_toActual[size_t(meantMenu)] < 0 ? m_toExpected[size_t(foundMenu)] < 0
                                                                      : m_toActual[size_t(meantMenu)] == foundMenu);
        if (!consistent) {
            differ(line, QStringLiteral("%1: das Gerät öffnet mit %2 ein anderes Menü.")
                             .arg(entryName(expected, entry), QuotedText::quoted(found.writtenText())));
            return false;
        }
        if (m_toActual[size_t(meantMenu)] < 0)
            pair(meantMenu, foundMenu);
        return true;
    }

    const DeviceTables &m_expected;
    const DeviceTables &m_actual;
    const QString &m_actualName;
    std::optional<MenuReach> m_reach;
    std::vector<int> m_toActual;
    std::vector<int> m_toExpected;
    std::deque<std::pair<int, int>> m_pending;
    TableComparison m_comparison;
};

} // namespace

TableComparison compareTables(const DeviceTables &expected, const DeviceTables &actual, const QString &actualName)
{
    return Comparer(expected, actual, actualName).run();
}
