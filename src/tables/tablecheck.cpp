#include "tablecheck.h"

#include "devicelimits.h"
#include "menureach.h"
#include "hexformat.h"
#include "quotedtext.h"
#include "windows1252.h"

#include <algorithm>

namespace {

// Menus named in errors of one kind before the rest are summed up in one line.
constexpr int maxMenusNamed = 5;

QString hexByte(int value)
{
    return formatHex(value, QStringLiteral("B")) + u'h';
}

// "1 Kommando", "2 Kommandos".
QString counted(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

// Names of entries and menus are made of levels shown short already; quoting them as user
// text would cut a whole path short.
QString quotedName(const QString &text)
{
    return QStringLiteral("„%1“").arg(text);
}

// How a menu's texts lie in MenueText, read once by its entry count and once by its text
// length: one wrong value spoils only its own menu in the view that does not use it.
struct MenuTexts
{
    bool countsReachText = true;  // its entries end within MenueText
    qsizetype bytesOfEntries = 0; // the bytes of its entries, found by the entry counts
    bool lengthEndsText = true;   // its text length ends at the end of a text
    qsizetype textsInLength = 0;  // the texts that end within its text length
};

class Checker
{
public:
    Checker(const DeviceTables &tables, const CheckOptions &options, FindingSink &sink)
        : m_tables(tables), m_options(options), m_reach(tables, options.meantAsRoutine), m_sink(sink)
    {}

    // Whether an error was found.
    bool run()
    {
        for (const DeviceTables::OperandFault &fault : m_tables.operandFaults)
            error(fault.lineNumber,
                  QStringLiteral("%1Spalte %2: %3").arg(faultyEntry(fault)).arg(fault.column).arg(fault.message));
        for (const DeviceTables::LabelLikeValue &value : m_tables.labelLikeValues)
            warning(value.lineNumber, QStringLiteral("%1 beginnt mit einem Buchstaben: ein Assembler liest es als "
                                                     "Marke, nicht als Zahl (0%2).")
                                          .arg(QuotedText::quoted(value.text), QuotedText::shown(value.text)));
        checkTableSizes();
        m_menus = m_tables.completeMenuCount();
        m_commandsInPlace = m_menus;
        checkTexts();
        checkCommandCount();
        for (int menu = 0; menu < m_menus; ++menu)
            checkEntries(menu);
        checkUnreached();
        return m_hasErrors;
    }

private:
    void error(int line, QStringView message)
    {
        m_hasErrors = true;
        m_sink.take(Finding::Severity::Error, line, message);
    }
    void warning(int line, QStringView message) { m_sink.take(Finding::Severity::Warning, line, message); }

    QString menuLabel(int menu) const
    {
        if (menu == 0)
            return QStringLiteral("Hauptmenü");
        if (!m_reach.isReached(menu))
            return QStringLiteral("Menü %1").arg(menu);
        return QStringLiteral("Menü %1").arg(m_reach.quotedMenuName(menu));
    }

    // The label put behind message, where a warning of every entry builds it in one string.
    void appendEntryLabel(QString &message, int menu, qsizetype entry) const
    {
        if (menu != 0 && !m_reach.isReached(menu)) {
            message += entryLabel(menu, entry);
            return;
        }
        message += u"Eintrag ";
        m_reach.appendQuotedEntryName(message, menu, entry);
    }

    QString entryLabel(int menu, qsizetype entry) const
    {
        if (menu != 0 && !m_reach.isReached(menu))
            return QStringLiteral("Eintrag %1 in Menü %2").arg(quotedName(m_reach.entryText(menu, entry))).arg(menu);
        return QStringLiteral("Eintrag %1").arg(m_reach.quotedEntryName(menu, entry));
    }

    // "Eintrag „Start > Info“, " for a fault in a word the device finds where the entry's
    // command is: in the export's one line a menu, before any word too many or too few.
    QString faultyEntry(const DeviceTables::OperandFault &fault) const
    {
        const int menus = m_tables.completeMenuCount();
        if (m_tables.commandLines.size() != size_t(menus) || fault.word >= m_tables.commandOffsets[size_t(menus)])
            return QString();
        const int menu = int(std::upper_bound(m_tables.commandOffsets.begin(), m_tables.commandOffsets.end(), fault.word)
                             - m_tables.commandOffsets.begin())
                         - 1;
        const MenuCommandLine &line = m_tables.commandLines[size_t(menu)];
        if (line.lineNumber != fault.lineNumber || line.first != m_tables.commandOffsets[size_t(menu)])
            return QString();
        return entryLabel(menu, fault.word - m_tables.commandOffsets[size_t(menu)]) + QStringLiteral(", ");
    }

    int textLine(int menu) const { return m_tables.textLineAt(m_tables.textOffsets[size_t(menu)]); }
    int commandLine(int menu) const { return m_tables.commandLineAt(m_tables.commandOffsets[size_t(menu)]); }

    void checkTableSizes()
    {
        const qsizetype entrys = m_tables.menueEntrys.size();
        const qsizetype cmdPos = m_tables.menueCmdPos.size();
        if (entrys == cmdPos)
            return;
        // The bytes and words of the menus beyond the shorter table belong to no menu then.
        m_sizesAgree = false;
        error(m_tables.entrysLine,
              QStringLiteral("Die Tabellen beschreiben verschieden viele Menüs: MenueEntrys %1, MenueCmdPos %2.")
                  .arg(entrys)
                  .arg(cmdPos));
    }

    // The end of each text in MenueText, behind its 00h, and 0 before the first.
    std::vector<qsizetype> textEnds() const
    {
        std::vector<qsizetype> ends{0};
        const QByteArray &text = m_tables.menueText;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\0')
                ends.push_back(i + 1);
        }
        return ends;
    }

    std::vector<MenuTexts> menuTexts(const std::vector<qsizetype> &ends) const
    {
        std::vector<MenuTexts> menus(static_cast<size_t>(m_menus));
        const qsizetype texts = qsizetype(ends.size()) - 1;
        const auto isEnd = [&](qsizetype offset) { return std::binary_search(ends.begin(), ends.end(), offset); };
        for (int menu = 0; menu < m_menus; ++menu) {
            MenuTexts &m = menus[size_t(menu)];
            const qsizetype firstEntry = m_tables.commandOffsets[size_t(menu)];
            const qsizetype endEntry = m_tables.commandOffsets[size_t(menu) + 1];
            m.countsReachText = endEntry <= texts;
            if (m.countsReachText)
                m.bytesOfEntries = ends[size_t(endEntry)] - ends[size_t(firstEntry)];
            const qsizetype start = m_tables.textOffsets[size_t(menu)];
            const qsizetype end = m_tables.textOffsets[size_t(menu) + 1];
            m.lengthEndsText = isEnd(end);
            m.textsInLength = std::lower_bound(ends.begin(), ends.end(), end + 1)
                              - std::upper_bound(ends.begin(), ends.end(), start);
        }
        return menus;
    }

    // The words of menu's own line, where the export's one line a menu stands; else -1.
    qsizetype lineWords(int menu) const
    {
        if (m_tables.commandLines.size() != size_t(m_menus))
            return -1;
        return m_tables.commandLines[size_t(menu)].count;
    }

    // A wrong text length or entry count is found where it stands: the entries by their counts
    // must have each menu's length, the texts within each length each menu's count. Whichever
    // of the two views has fewer faults is spoilt by the wrong values themselves, not by the
    // shift they cause.
    void checkTexts()
    {
        const QByteArray &text = m_tables.menueText;
        if (m_menus == 0)
            return;
        const std::vector<qsizetype> ends = textEnds();
        const std::vector<MenuTexts> menus = menuTexts(ends);
        std::vector<int> byCount, byLength;
        for (int menu = 0; menu < m_menus; ++menu) {
            const MenuTexts &m = menus[size_t(menu)];
            if (!m.countsReachText || m.bytesOfEntries != quint8(m_tables.menueEntrys[menu]))
                byCount.push_back(menu);
            if (!m.lengthEndsText || m.textsInLength != m_tables.entryCount(menu))
                byLength.push_back(menu);
        }
        // Where both views fault as often, a menu whose text length ends inside a text while its
        // entries by count fit MenueText has the wrong length.
        const bool lengthEndsInsideText = !byLength.empty()
                                          && std::all_of(byLength.begin(), byLength.end(),
                                                         [&](int menu) {
            return !menus[size_t(menu)].lengthEndsText && menus[size_t(menu)].countsReachText
                   && std::find(byCount.begin(), byCount.end(), menu) != byCount.end();
                                             });
        if (byLength.size() < byCount.size() || (byLength.size() == byCount.size() && !lengthEndsInsideText)) {
            int named = 0;
            for (const int menu : byLength) {
                if (named++ < maxMenusNamed)
                    countFault(menu, menus[size_t(menu)]);
            }
            summed(named);
        } else {
            int named = 0;
            for (const int menu : byCount) {
                if (named++ < maxMenusNamed)
                    lengthFault(menu, menus[size_t(menu)]);
            }
            summed(named);
            if (byCount.back() + 1 < m_menus)
                error(textLine(byCount.front()),
                      QStringLiteral("Das Gerät findet dadurch die Texte der Menüs nach %1 an falscher Stelle.")
                          .arg(menuLabel(byCount.front())));
        }
        const qsizetype lengths = m_tables.textOffsets[size_t(m_menus)];
        if (byCount.empty() && lengths < text.size() && m_sizesAgree)
            error(m_tables.textLineAt(lengths),
                  QStringLiteral("MenueText hat %1 mehr, als die Textlängen angeben; kein Menü zeigt sie.")
                      .arg(counted(text.size() - lengths, "Byte", "Bytes")));
    }

    void summed(int named)
    {
        if (named > maxMenusNamed)
            error(
                0,
                QStringLiteral("… und %1 mehr.").arg(counted(named - maxMenusNamed, "weiteres Menü", "weitere Menüs")));
    }

    void lengthFault(int menu, const MenuTexts &m)
    {
        const int length = quint8(m_tables.menueEntrys[menu]);
        if (!m.countsReachText) {
            error(m_tables.cmdPosLine, QStringLiteral("%1: MenueCmdPos gibt bis hier mehr Einträge an, als MenueText "
                                                      "Texte hat.")
                                           .arg(menuLabel(menu)));
            return;
        }
        error(textLine(menu), QStringLiteral("%1: MenueEntrys gibt %2 an, seine Texte haben %3 (%4).")
                                  .arg(menuLabel(menu), hexByte(length), counted(m.bytesOfEntries, "Byte", "Bytes"))
                                  .arg(isTextTooLong(m.bytesOfEntries) ? QStringLiteral("mehr als ein Byte fasst")
                                                                       : hexByte(int(m.bytesOfEntries))));
    }

    void countFault(int menu, const MenuTexts &m)
    {
        const int cmdPos = m_tables.entryCount(menu);
        const qsizetype words = lineWords(menu);
        if (!m.lengthEndsText) {
            error(textLine(menu), QStringLiteral("%1: sein letzter Text endet nicht mit 00h.").arg(menuLabel(menu)));
            return;
        }
        if (m.textsInLength > cmdPos && (words < 0 || words == cmdPos)) {
            error(textLine(menu), QStringLiteral("%1: sein Text zerfällt an 00h in %2, es hat aber %3: ein Text "
                                                 "enthält 00h und wird geteilt.")
                                      .arg(menuLabel(menu), counted(m.textsInLength, "Eintrag", "Einträge"),
                                           counted(cmdPos, "Kommando", "Kommandos")));
            return;
        }
        QString commands = words < 0 ? QString() : QStringLiteral(", Kommandos: %1").arg(words);
        error(m_tables.cmdPosLine, QStringLiteral("%1: MenueCmdPos gibt %2 an; Einträge: %3%4.")
                                       .arg(menuLabel(menu), hexByte(cmdPos))
                                       .arg(m.textsInLength)
                                       .arg(commands));
        m_countBlamed.push_back(menu);
        // The device takes its commands, and those of every later menu, from the wrong place.
        m_commandsInPlace = std::min(m_commandsInPlace, menu);
    }

    // MenueCmd must hold one word for every entry the counts give. Where it holds more or
    // fewer, the menus from the first line at fault on find their commands shifted.
    void checkCommandCount()
    {
        if (m_menus == 0 || !m_sizesAgree)
            return;
        const qsizetype words = qsizetype(m_tables.menueCmd.size());
        const qsizetype entries = m_tables.commandOffsets[size_t(m_menus)];
        if (words == entries)
            return;
        int first = -1;
        if (lineWords(0) >= 0) {
            for (int menu = 0; menu < m_menus; ++menu) {
                const qsizetype written = lineWords(menu);
                if (written == m_tables.entryCount(menu))
                    continue;
                if (first < 0)
                    first = menu;
                if (std::find(m_countBlamed.begin(), m_countBlamed.end(), menu) != m_countBlamed.end())
                    continue;
                const MenuCommandLine &line = m_tables.commandLines[size_t(menu)];
                // A ";" that was meant as part of a routine hides the commands behind it.
                const QString comment =
                    written < m_tables.entryCount(menu) && line.commentColumn > 0
                        ? QStringLiteral("; ab Spalte %1 ist sie ein Kommentar").arg(line.commentColumn)
                        : QString();
                error(line.lineNumber, QStringLiteral("%1: die Zeile hat %2 für %3%4.")
                                           .arg(menuLabel(menu), counted(written, "Wort", "Wörter"),
                                                counted(m_tables.entryCount(menu), "Eintrag", "Einträge"), comment));
            }
        }
        if (first < 0) {
            error(m_tables.commandLineAt(std::min(words, entries)),
                  QStringLiteral("MenueCmd hat %1, MenueCmdPos gibt zusammen %2 an.")
                      .arg(counted(words, "Wort", "Wörter"), counted(entries, "Eintrag", "Einträge")));
            first = int(std::upper_bound(m_tables.commandOffsets.begin(), m_tables.commandOffsets.end(),
                                         std::min(words, entries))
                        - m_tables.commandOffsets.begin())
                    - 1;
            first = std::clamp(first, 0, m_menus - 1);
        }
        m_commandsInPlace = std::min(m_commandsInPlace, first);
        if (first + 1 < m_menus)
            error(commandLine(first), QStringLiteral("Das Gerät findet dadurch die Kommandos der Menüs nach %1 an "
                                                     "falscher Stelle; sie werden nicht einzeln geprüft.")
                                          .arg(menuLabel(first)));
    }

    void checkEntries(int menu)
    {
        const std::vector<QByteArray> texts = m_options.displayWidth > 0 ? m_tables.entryTexts(menu)
                                                                         : std::vector<QByteArray>();
        const qsizetype entries = m_tables.entryCount(menu);
        const int firstLine = entries > 0 ? commandLine(menu) : 0;
        for (qsizetype entry = 0; entry < std::max(entries, qsizetype(texts.size())); ++entry) {
            if (entry < entries && menu < m_commandsInPlace)
                checkCommand(menu, entry, firstLine);
            if (entry < qsizetype(texts.size()) && texts[size_t(entry)].size() > m_options.displayWidth)
                warning(textLine(menu),
                        QStringLiteral("%1 ist %2 lang, die Anzeige nur %3 breit.")
                            .arg(entryLabel(menu, entry), counted(texts[size_t(entry)].size(), "Byte", "Bytes"))
                            .arg(m_options.displayWidth));
        }
    }

    // firstLine is the line of the menu's first command, where nearly all of its commands stand.
    void checkCommand(int menu, qsizetype entry, int firstLine)
    {
        const int menuCount = m_tables.menuCount();
        const MenuCommand *found = m_tables.commandAt(menu, entry);
        if (!found)
            return;
        const MenuCommand &command = *found;
        const MenuReach::Command kind = m_reach.commandKind(menu, entry);
        if (kind == MenuReach::Command::Submenu || kind == MenuReach::Command::Unwalked
            || kind == MenuReach::Command::Missing
            || (kind == MenuReach::Command::Routine && !command.isWithoutRoutine()))
            return;
        const int line = entry == 0 ? firstLine : m_tables.commandLineAt(m_tables.commandOffsets[size_t(menu)] + entry);
        switch (kind) {
        case MenuReach::Command::Routine:
            if (command.isWithoutRoutine()) {
                // Built in one string kept for the next: most entries of a menu file without
                // routines yet get this warning.
                m_message.truncate(0);
                appendEntryLabel(m_message, menu, entry);
                m_message += u" hat keine Routine (";
                if (command.text.isEmpty())
                    m_message += u"leer";
                else
                    Windows1252::appendDecoded(m_message, command.text);
                m_message += u").";
                warning(line, m_message);
            }
            break;
        case MenuReach::Command::Submenu:
        case MenuReach::Command::Unwalked:
        case MenuReach::Command::Missing:
            break;
        case MenuReach::Command::NoSuchMenu:
            error(line, QStringLiteral("%1 öffnet mit %2 das Menü %3, das es nicht gibt (Untermenüs 1 bis %4).")
                            .arg(entryLabel(menu, entry), QuotedText::quoted(command.writtenText()))
                            .arg(command.value)
                            .arg(menuCount - 1));
            break;
        case MenuReach::Command::MenuReachedTwice:
            error(line, QStringLiteral("%1 öffnet mit %2 das Menü %3, das schon %4 öffnet.")
                            .arg(entryLabel(menu, entry), QuotedText::quoted(command.writtenText()))
                            .arg(command.value)
                            .arg(entryLabel(m_reach.parentMenu(command.value), m_reach.parentEntry(command.value))));
            break;
        case MenuReach::Command::OwnSubtree:
            error(line, QStringLiteral("%1 öffnet mit %2 %3, in dem es selbst steht.")
                            .arg(entryLabel(menu, entry), QuotedText::quoted(command.writtenText()),
                                 command.value == 0 ? QStringLiteral("das Hauptmenü")
                                 : !m_reach.isReached(command.value)
                                     ? QStringLiteral("ein Menü")
                                     : QStringLiteral("das Menü %1").arg(m_reach.quotedMenuName(command.value))));
            break;
        case MenuReach::Command::RoutineAsMenu:
            error(line, QStringLiteral("%1 soll die Routine %2 anspringen; als Zahl nicht über der Menüanzahl %3 "
                                       "öffnet das Gerät damit aber ein Menü.")
                            .arg(entryLabel(menu, entry), QuotedText::quoted(command.writtenText()))
                            .arg(menuCount));
            break;
        }
    }

    // A menu that no entry opens is named once; the menus only it opens are never shown
    // either, and go without a line of their own. Menus that open each other but are opened
    // from no shown menu have no such first menu: the first of each such ring is named.
    void checkUnreached()
    {
        if (m_menus == 0)
            return;
        const int menuCount = m_tables.menuCount();
        std::vector<bool> openedFromUnreached(size_t(m_menus), false);
        const auto opensUnreached = [&](int menu, auto &&visit) {
            for (qsizetype entry = 0; entry < m_tables.entryCount(menu); ++entry) {
                const MenuCommand *command = m_tables.commandAt(menu, entry);
                if (command && MenuReach::opensMenu(*command, menuCount) && command->value > 0
                    && command->value < m_menus && command->value != menu && !m_reach.isReached(command->value))
                    visit(int(command->value));
            }
        };
        for (int menu = 1; menu < m_menus; ++menu) {
            if (!m_reach.isReached(menu))
                opensUnreached(menu, [&](int opened) { openedFromUnreached[size_t(opened)] = true; });
        }
        std::vector<bool> accountedFor(size_t(m_menus), false);
        const auto account = [&](int first) {
            std::vector<int> pending{first};
            accountedFor[size_t(first)] = true;
            while (!pending.empty()) {
                const int menu = pending.back();
                pending.pop_back();
                opensUnreached(menu, [&](int opened) {
                    if (!accountedFor[size_t(opened)]) {
                        accountedFor[size_t(opened)] = true;
                        pending.push_back(opened);
                    }
                });
            }
        };
        int named = 0;
        for (int menu = 1; menu < m_commandsInPlace; ++menu) {
            if (m_reach.isReached(menu) || openedFromUnreached[size_t(menu)])
                continue;
            account(menu);
            if (named++ < maxMenusNamed)
                error(textLine(menu),
                      QStringLiteral("Menü %1 wird von keinem Eintrag geöffnet: das Gerät zeigt es nie.").arg(menu));
        }
        for (int menu = 1; menu < m_commandsInPlace; ++menu) {
            if (m_reach.isReached(menu) || accountedFor[size_t(menu)])
                continue;
            account(menu);
            if (named++ < maxMenusNamed)
                error(textLine(menu), QStringLiteral("Menü %1 wird nur von Menüs geöffnet, die das Gerät nie zeigt: "
                                                     "sie öffnen einander, aber kein gezeigtes Menü öffnet eines von "
                                                     "ihnen.")
                                          .arg(menu));
        }
        summed(named);
    }

    const DeviceTables &m_tables;
    const CheckOptions &m_options;
    MenuReach m_reach;
    FindingSink &m_sink;
    bool m_hasErrors = false;
    QString m_message;
    int m_menus = 0;
    bool m_sizesAgree = true;
    // The menus before the first one whose commands the device finds shifted.
    int m_commandsInPlace = 0;
    std::vector<int> m_countBlamed;
};

} // namespace

namespace {

class FindingCollector : public FindingSink
{
public:
    void take(Finding::Severity severity, int lineNumber, QStringView message) override
    {
        findings.push_back({severity, lineNumber, message.toString()});
    }
    std::vector<Finding> findings;
};

} // namespace

std::vector<Finding> checkTables(const DeviceTables &tables, const CheckOptions &options)
{
    FindingCollector collector;
    Checker(tables, options, collector).run();
    return std::move(collector.findings);
}

bool checkTables(const DeviceTables &tables, const CheckOptions &options, FindingSink &sink)
{
    return Checker(tables, options, sink).run();
}

bool hasErrors(const std::vector<Finding> &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &finding) { return finding.severity == Finding::Severity::Error; });
}
