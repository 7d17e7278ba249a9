/*
 * Checks the tables of one menu, prints a line per finding and, given two files, also tells
 * whether the assembler file still is what the menu file exports. Both files are read before
 * anything is judged, so an unreadable one ends the run without any findings. Faults that stop the
 * export of a menu file come next and end the run too. Otherwise the findings of the checked file
 * and at most one about staleness share a list, which is printed in order and decides the exit
 * code.
 */
#include "modes.h"
#include "toolsupport.h"

#include "entryfindings.h"
#include "menureach.h"
#include "tablecheck.h"

#include <QDir>

#include <algorithm>

namespace {

void printFinding(const QString &file, const Finding &finding)
{
    // Line number 0 means that the finding has no place in the file: with 12 the output starts
    // "menu.asm:12:", with 0 just "menu.asm:".
    const QString where = finding.lineNumber > 0 ? QStringLiteral("%1:%2").arg(file).arg(finding.lineNumber) : file;
    const QString severity = finding.severity == Finding::Severity::Error ? QStringLiteral("Fehler")
                                                                          : QStringLiteral("Warnung");
    // One call fills in all three strings, so a "%1" or "%2" inside a message or file name is
    // printed as it stands.
    printLine(QStringLiteral("%1: %2: %3").arg(where, severity, finding.message));
}

// As the device finds them: the menu's values, the bytes of its texts and its commands as written.
bool sameMenu(const DeviceTables &a, const DeviceTables &b, int menu)
{
    // The length byte is taken as unsigned and cut to what is left of the text: with 100 bytes of
    // text, offset 90 and length 20, the view has 10 bytes. The offset itself must lie within the
    // text, as sliced() demands.
    const auto texts = [](const DeviceTables &tables, int m) {
        return QByteArrayView(tables.menueText)
            .sliced(tables.textOffsets[size_t(m)],
                    std::min<qsizetype>(quint8(tables.menueEntrys[m]),
                                        tables.menueText.size() - tables.textOffsets[size_t(m)]));
    };
    const auto commands = [](const DeviceTables &tables, int m) {
        // A position without a command still adds an empty string, so later commands keep their
        // index and a different number of entries makes the lists differ.
        QStringList written;
        for (qsizetype i = 0; i < tables.entryCount(m); ++i) {
            const MenuCommand *command = tables.commandAt(m, i);
            written.append(command ? command->text : QString());
        }
        return written;
    };
    return a.menueEntrys[menu] == b.menueEntrys[menu] && a.menueCmdPos[menu] == b.menueCmdPos[menu]
           && texts(a, menu) == texts(b, menu) && commands(a, menu) == commands(b, menu);
}

// The first menu in which the assembler file differs from the export, named the way the
// export names it; -1 when all menus are the same.
int firstDifferentMenu(const DeviceTables &exported, const DeviceTables &written)
{
    // Only menus that are complete on both sides are compared, because sameMenu() indexes both
    // tables with the same number.
    const int common = std::min(exported.completeMenuCount(), written.completeMenuCount());
    for (int menu = 0; menu < common; ++menu) {
        if (!sameMenu(exported, written, menu))
            return menu;
    }
    // With the common menus equal, the smaller count is the index of the first menu that only one
    // side has: 5 menus against 7 gives 5.
    if (exported.completeMenuCount() != written.completeMenuCount())
        return common;
    return -1;
}

// Meant for files whose bytes already differ, so it returns an error even when no menu differs.
// The menu's name comes from the export, the line from the assembler file.
Finding staleness(const QString &menuFile, const TablesSource &exported, const QString &asmFile,
                  const TablesSource &written)
{
    const QString prefix = QStringLiteral("Die Assemblerdatei ist nicht, was „%1“ jetzt exportiert: ").arg(menuFile);
    const int menu = firstDifferentMenu(exported.tables, written.tables);
    if (menu < 0)
        return {Finding::Severity::Error, 0,
                prefix
                    + QStringLiteral("die Tabellen stimmen überein, aber Kommentare, Leerzeichen oder Zeilenenden "
                                     "nicht.")};
    const MenuReach reach(exported.tables, &exported.meantAsRoutine);
    QString name;
    if (menu == 0)
        name = QStringLiteral("im Hauptmenü");
    else if (menu < exported.tables.completeMenuCount())
        name = QStringLiteral("im Menü %1").arg(reach.quotedMenuName(menu));
    else
        name = QStringLiteral("bei Menü %1, das es nur in „%2“ gibt").arg(menu).arg(asmFile);
    // The finding is printed under the assembler file's name, so the line is looked up there; when
    // that file ends before this menu, there is no line to give and 0 is used.
    return {Finding::Severity::Error,
            menu < written.tables.completeMenuCount()
                ? written.tables.textLineAt(written.tables.textOffsets[size_t(menu)])
                : 0,
            prefix + QStringLiteral("sie unterscheiden sich zuerst %1.").arg(name)};
}

} // namespace

// Expects one or two files, in either order. A displayWidth of 0 means that no width was asked
// for.
int runCheck(const QStringList &files, int displayWidth)
{
    std::vector<TablesSource> sources(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (Outcome read = readTables(files[i], sources[size_t(i)]); !read) {
            printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[i]), read.message()));
            return exitRefused;
        }
    }
    qsizetype checked = 0;
    if (files.size() == 2) {
        // What a file is was decided from its content in readTables(), so two menu files are
        // refused here even if one is named *.asm.
        if (sources[0].isAsmFile == sources[1].isAsmFile) {
            printError(QStringLiteral("Zwei Dateien werden nur als Menüdatei und Assemblerdatei verglichen."));
            return exitWrongUsage;
        }
        // The assembler file is the one checked, wherever it stands; the menu file is then at 1 -
        // checked.
        checked = sources[0].isAsmFile ? 0 : 1;
    }

    const TablesSource &source = sources[size_t(checked)];
    const QString shownName = QDir::toNativeSeparators(files[checked]);
    // The export refuses such a menu file, so there are no tables to check or compare: the
    // faults are the findings, each naming its entry.
    for (const TablesSource &menuFile : sources) {
        if (menuFile.walkFaults.isEmpty())
            continue;
        // The loop variable refers into sources, so its distance from the start is its index, and
        // files has the same order.
        const QString name = QDir::toNativeSeparators(files[&menuFile - sources.data()]);
        for (const QString &fault : menuFile.walkFaults)
            printFinding(name, {Finding::Severity::Error, 0, fault});
        return exitRefused;
    }
    CheckOptions options;
    options.displayWidth = displayWidth;
    // Only a menu file has a tree, so the pointer must not be followed for an assembler file.
    std::vector<Finding> findings = source.isAsmFile ? checkTables(source.tables, options)
                                                     : menuFileFindings(*source.tree, displayWidth);
    if (files.size() == 2) {
        const qsizetype menuFile = 1 - checked;
        const TablesSource &exported = sources[size_t(menuFile)];
        // Bytes are compared, not tables, so a changed comment or line ending is enough to count
        // as stale.
        if (exported.asmBytes != source.asmBytes)
            findings.push_back(staleness(QDir::toNativeSeparators(files[menuFile]), exported, shownName, source));
    }
    for (const Finding &finding : findings)
        printFinding(shownName, finding);
    return hasErrors(findings) ? exitRefused : 0;
}
