#include "modes.h"
#include "toolsupport.h"

#include "entryfindings.h"
#include "tablecheck.h"
#include "tablecompare.h"

#include <QDir>

namespace {

void printFinding(const QString &file, const Finding &finding)
{
    const QString where = finding.lineNumber > 0 ? QStringLiteral("%1:%2").arg(file).arg(finding.lineNumber) : file;
    const QString severity = finding.severity == Finding::Severity::Error     ? QStringLiteral("Fehler")
                             : finding.severity == Finding::Severity::Warning ? QStringLiteral("Warnung")
                                                                              : QStringLiteral("Hinweis");
    printLine(QStringLiteral("%1: %2: %3").arg(where, severity, finding.message));
}

// What the device does otherwise with the assembler file than with the export of the menu file;
// a difference it never meets is a note.
Finding staleness(const QString &menuFile, const TablesSource &exported, const QString &asmFile,
                  const TablesSource &written)
{
    const TableComparison comparison = compareTables(exported.tables, written.tables, asmFile);
    switch (comparison.result) {
    case TableComparison::Result::Same:
        return {Finding::Severity::Note, 0,
                QStringLiteral("Die Assemblerdatei ist nicht Zeichen für Zeichen, was „%1“ jetzt exportiert, aber "
                               "das Gerät liest dieselben Tabellen: anders sind nur Schreibweise, Kommentare, "
                               "Leerzeichen, Zeilenenden oder Zeilen.")
                    .arg(menuFile)};
    case TableComparison::Result::Renumbered:
        return {Finding::Severity::Note, 0,
                QStringLiteral("Die Assemblerdatei ist nicht, was „%1“ jetzt exportiert: die Menünummern sind anders "
                               "vergeben; das Gerät zeigt dasselbe.")
                    .arg(menuFile)};
    case TableComparison::Result::Different:
        break;
    }
    return {Finding::Severity::Error, comparison.actualLine,
            QStringLiteral("Die Assemblerdatei ist nicht, was „%1“ jetzt exportiert: sie unterscheiden sich zuerst "
                           "%2")
                .arg(menuFile, comparison.difference)};
}

} // namespace

int runCheck(const QStringList &files, int displayWidth, DisplayCharset charset)
{
    std::vector<TablesSource> sources(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (Outcome read = readTables(files[i], sources[size_t(i)], charset); !read) {
            printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[i]), read.message()));
            return exitRefused;
        }
    }
    qsizetype checked = 0;
    if (files.size() == 2) {
        if (sources[0].isAsmFile == sources[1].isAsmFile) {
            printError(QStringLiteral("Zwei Dateien werden nur als Menüdatei und Assemblerdatei verglichen."));
            return exitWrongUsage;
        }
        checked = sources[0].isAsmFile ? 0 : 1;
    }

    const TablesSource &source = sources[size_t(checked)];
    const QString shownName = QDir::toNativeSeparators(files[checked]);
    // The export refuses such a menu file, so there are no tables to check or compare: the
    // faults are the findings, each naming its entry.
    for (const TablesSource &menuFile : sources) {
        if (menuFile.walkFaults.isEmpty())
            continue;
        const QString name = QDir::toNativeSeparators(files[&menuFile - sources.data()]);
        for (const QString &fault : menuFile.walkFaults)
            printFinding(name, {Finding::Severity::Error, 0, fault});
        return exitRefused;
    }
    CheckOptions options;
    options.displayWidth = displayWidth;
    std::vector<Finding> findings = source.isAsmFile ? checkTables(source.tables, options)
                                                     : menuFileFindings(*source.tree, displayWidth, charset);
    if (files.size() == 2) {
        const qsizetype menuFile = 1 - checked;
        const TablesSource &exported = sources[size_t(menuFile)];
        if (exported.asmBytes != source.asmBytes)
            findings.push_back(staleness(QDir::toNativeSeparators(files[menuFile]), exported, shownName, source));
    }
    for (const Finding &finding : findings)
        printFinding(shownName, finding);
    return hasErrors(findings) ? exitRefused : 0;
}
