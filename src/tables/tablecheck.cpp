#include "tablecheck.h"

#include "menureach.h"
#include "export/hexformat.h"
#include "model/quotedtext.h"

#include <algorithm>

namespace {

QString hexByte(int value)
{
    return FormatHex(value, QStringLiteral("B")) + u'h';
}

// Names of entries and menus are made of levels shown short already; quoting them as user
// text would cut a whole path short.
QString quotedName(const QString &text)
{
    return QStringLiteral("„%1“").arg(text);
}

class Checker
{
public:
    Checker(const DeviceTables &tables, const CheckOptions &options)
        : m_tables(tables), m_options(options), m_reach(tables, options.meantAsRoutine)
    {
    }

    std::vector<Finding> run()
    {
        checkTableSizes();
        for (const DeviceTables::LabelLikeValue &value : m_tables.labelLikeValues)
            warning(value.lineNumber, QStringLiteral("%1 beginnt mit einem Buchstaben: ein Assembler liest es als "
                                                     "Marke, nicht als Zahl (0%2).")
                                          .arg(QuotedText::quoted(value.text), QuotedText::shown(value.text)));
        const int menus = int(m_tables.commandLines.size());
        for (int menu = 0; menu < menus; ++menu) {
            if (menu < m_tables.completeMenuCount())
                checkMenu(menu);
            checkEntries(menu);
            if (menu > 0 && !m_reach.isReached(menu))
                error(m_tables.textLines.size() > size_t(menu) ? m_tables.textLines[size_t(menu)].lineNumber : 0,
                      QStringLiteral("Menü %1 öffnet kein Eintrag: das Gerät zeigt es nie.").arg(menu));
        }
        return std::move(m_findings);
    }

private:
    void error(int line, QString message) { m_findings.push_back({Finding::Severity::Error, line, std::move(message)}); }
    void warning(int line, QString message)
    {
        m_findings.push_back({Finding::Severity::Warning, line, std::move(message)});
    }

    QString menuLabel(int menu) const
    {
        if (menu == 0)
            return QStringLiteral("Hauptmenü");
        if (!m_reach.isReached(menu))
            return QStringLiteral("Menü %1").arg(menu);
        return QStringLiteral("Menü %1").arg(m_reach.quotedMenuName(menu));
    }

    QString entryLabel(int menu, qsizetype entry) const
    {
        if (menu != 0 && !m_reach.isReached(menu))
            return QStringLiteral("Eintrag %1 in Menü %2").arg(quotedName(m_reach.entryText(menu, entry))).arg(menu);
        return QStringLiteral("Eintrag %1").arg(m_reach.quotedEntryName(menu, entry));
    }

    void checkTableSizes()
    {
        const qsizetype entrys = m_tables.menueEntrys.size();
        const qsizetype texts = qsizetype(m_tables.textLines.size());
        const qsizetype cmdPos = m_tables.menueCmdPos.size();
        const qsizetype commands = qsizetype(m_tables.commandLines.size());
        if (entrys == texts && texts == cmdPos && cmdPos == commands)
            return;
        error(m_tables.entrysLine,
              QStringLiteral("Die Tabellen beschreiben verschieden viele Menüs: MenueEntrys %1, MenueText %2, "
                             "MenueCmdPos %3, MenueCmd %4.")
                  .arg(entrys)
                  .arg(texts)
                  .arg(cmdPos)
                  .arg(commands));
    }

    void checkMenu(int menu)
    {
        const MenuTextLine &textLine = m_tables.textLines[size_t(menu)];
        const QByteArrayView bytes = QByteArrayView(m_tables.menueText).sliced(textLine.offset, textLine.size);
        const int length = quint8(m_tables.menueEntrys[menu]);
        if (length != bytes.size())
            error(textLine.lineNumber, QStringLiteral("%1: MenueEntrys gibt %2 an, sein Text hat %3 Bytes (%4).")
                                           .arg(menuLabel(menu), hexByte(length))
                                           .arg(bytes.size())
                                           .arg(bytes.size() > 255 ? QStringLiteral("mehr als ein Byte fasst")
                                                                   : hexByte(int(bytes.size()))));
        if (!bytes.endsWith('\0'))
            error(textLine.lineNumber,
                  QStringLiteral("%1: sein letzter Text endet nicht mit 00h.").arg(menuLabel(menu)));

        const qsizetype entries = std::count(bytes.begin(), bytes.end(), '\0') + (bytes.endsWith('\0') ? 0 : 1);
        const qsizetype commands = m_tables.commandLines[size_t(menu)].count;
        const int cmdPos = quint8(m_tables.menueCmdPos[menu]);
        if (entries > commands && commands == cmdPos) {
            error(textLine.lineNumber,
                  QStringLiteral("%1: sein Text zerfällt an 00h in %2 Einträge, es hat aber %3 Kommandos: ein Text "
                                 "enthält 00h und wird geteilt.")
                      .arg(menuLabel(menu))
                      .arg(entries)
                      .arg(commands));
        } else if (cmdPos != entries || cmdPos != commands) {
            error(m_tables.cmdPosLine, QStringLiteral("%1: MenueCmdPos gibt %2 an; Einträge: %3, Kommandos: %4.")
                                           .arg(menuLabel(menu), hexByte(cmdPos))
                                           .arg(entries)
                                           .arg(commands));
        }
    }

    void checkEntries(int menu)
    {
        const MenuCommandLine &commandLine = m_tables.commandLines[size_t(menu)];
        const std::vector<QByteArray> texts = m_options.displayWidth > 0 ? m_tables.entryTexts(menu)
                                                                         : std::vector<QByteArray>();
        for (qsizetype entry = 0; entry < std::max(commandLine.count, qsizetype(texts.size())); ++entry) {
            if (entry < commandLine.count)
                checkCommand(menu, entry);
            if (entry < qsizetype(texts.size()) && texts[size_t(entry)].size() > m_options.displayWidth)
                warning(m_tables.textLines[size_t(menu)].lineNumber,
                        QStringLiteral("%1 ist %2 Bytes lang, die Anzeige nur %3 breit.")
                            .arg(entryLabel(menu, entry))
                            .arg(texts[size_t(entry)].size())
                            .arg(m_options.displayWidth));
        }
    }

    void checkCommand(int menu, qsizetype entry)
    {
        const MenuCommandLine &commandLine = m_tables.commandLines[size_t(menu)];
        const int menuCount = m_tables.menuCount();
        const MenuCommand &command = *m_tables.commandAt(menu, entry);
        const int line = commandLine.lineNumber;
        switch (m_reach.commandKind(menu, entry)) {
        case MenuReach::Command::Routine:
            if (command.isWithoutRoutine())
                warning(line, QStringLiteral("%1 hat keine Routine (%2).")
                                  .arg(entryLabel(menu, entry),
                                       command.text.isEmpty() ? QStringLiteral("leer") : command.text));
            break;
        case MenuReach::Command::Submenu:
        case MenuReach::Command::Unwalked:
            break;
        case MenuReach::Command::NoSuchMenu:
            error(line, QStringLiteral("%1 öffnet das Menü %2, das es nicht gibt (Untermenüs 1 bis %3).")
                            .arg(entryLabel(menu, entry), command.text)
                            .arg(menuCount - 1));
            break;
        case MenuReach::Command::MenuReachedTwice:
            error(line, QStringLiteral("%1 öffnet mit %2 dasselbe Menü wie %3.")
                            .arg(entryLabel(menu, entry), command.text,
                                 m_reach.quotedMenuName(command.value)));
            break;
        case MenuReach::Command::OwnSubtree:
            error(line, QStringLiteral("%1 öffnet mit %2 %3, in dem es selbst steht.")
                            .arg(entryLabel(menu, entry), command.text,
                                 command.value == 0 || !m_reach.isReached(command.value)
                                     ? QStringLiteral("ein Menü")
                                     : QStringLiteral("das Menü %1").arg(m_reach.quotedMenuName(command.value))));
            break;
        case MenuReach::Command::RoutineAsMenu:
            error(line, QStringLiteral("%1 soll die Routine %2 anspringen; als Zahl nicht über der Menüanzahl %3 "
                                       "öffnet das Gerät damit aber ein Menü.")
                            .arg(entryLabel(menu, entry), QuotedText::quoted(command.text))
                            .arg(menuCount));
            break;
        }
    }

    const DeviceTables &m_tables;
    const CheckOptions &m_options;
    MenuReach m_reach;
    std::vector<Finding> m_findings;
};

} // namespace

std::vector<Finding> checkTables(const DeviceTables &tables, const CheckOptions &options)
{
    return Checker(tables, options).run();
}

bool hasErrors(const std::vector<Finding> &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &finding) { return finding.severity == Finding::Severity::Error; });
}
