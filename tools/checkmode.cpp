#include "modes.h"
#include "toolsupport.h"

#include "entryfindings.h"
#include "tablecheck.h"
#include "tablecompare.h"

#include <QDir>
#include <QScopeGuard>
#include <QStringEncoder>

#include <cstdio>
#include <exception>
#include <future>
#include <new>
#include <optional>

namespace {

// The findings' lines gathered in one string and written a block at a time, in the encoding
// of the console. Findings of one line come in runs (a warning for each entry of a menu's DW
// line), so the line's prefix is made once for the run.
class FindingPrinter : public FindingSink
{
public:
    // held, where given, takes the bytes in place of standard output.
    explicit FindingPrinter(const QString &file, QByteArray *held = nullptr)
        : m_file(file), m_encoder(QStringEncoder::System), m_held(held)
    {
        m_lines.reserve(blockSize + blockSize / 4);
    }
    // Lines still gathered when a mode gives up, for want of memory, are printed if they can
    // be encoded: an encoding that fails then loses them, not the refusal that follows.
    ~FindingPrinter()
    {
        try {
            flush();
        } catch (const std::bad_alloc &) {}
    }

    void print(const Finding &finding) { take(finding.severity, finding.lineNumber, finding.message); }

    void take(Finding::Severity severity, int lineNumber, QStringView message) override
    {
        if (!m_prefixKnown || severity != m_prefixSeverity || lineNumber != m_prefixLine)
            setPrefix(severity, lineNumber);
        m_lines += m_prefix;
        m_lines += message;
        m_lines += u'\n';
        if (m_lines.size() >= blockSize)
            flush();
    }

    void flush()
    {
        const QByteArray bytes = m_encoder.encode(m_lines);
        if (m_held)
            m_held->append(bytes);
        else
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        m_lines.resize(0);
    }

private:
    void setPrefix(Finding::Severity severity, int lineNumber)
    {
        m_prefix = m_file;
        if (lineNumber > 0) {
            m_prefix += u':';
            m_prefix += QString::number(lineNumber);
        }
        m_prefix += severity == Finding::Severity::Error     ? u": Fehler: "
                    : severity == Finding::Severity::Warning ? u": Warnung: "
                                                             : u": Hinweis: ";
        m_prefixKnown = true;
        m_prefixSeverity = severity;
        m_prefixLine = lineNumber;
    }

    static constexpr qsizetype blockSize = 1 << 15;
    const QString &m_file;
    QStringEncoder m_encoder;
    QString m_prefix;
    bool m_prefixKnown = false;
    Finding::Severity m_prefixSeverity = Finding::Severity::Error;
    int m_prefixLine = 0;
    QString m_lines;
    QByteArray *m_held;
};

// The check of an assembler file beside a menu file, made while the menu file is read and its
// export compared: its lines are held until the menu file is known to be one whose export can
// be compared.
struct HeldCheck
{
    bool done = false;
    bool errors = false;
    QByteArray lines;
    std::exception_ptr failure;
};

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
    CheckOptions options;
    options.displayWidth = displayWidth;
    HeldCheck held;
    const auto checkAside = [&](qsizetype file, const TablesSource &source) {
        try {
            const QString name = QDir::toNativeSeparators(files[file]);
            FindingPrinter printer(name, &held.lines);
            held.errors = checkTables(source.tables, options, printer);
            printer.flush();
        } catch (...) {
            held.failure = std::current_exception();
        }
        held.done = true;
    };
    std::vector<TablesSource> sources;
    const auto keepTrees = qScopeGuard([&sources] { keepTreesUntilExit(sources); });
    // Let go first, so that the check beside is over before what it uses goes.
    std::future<void> checkedAside;
    if (const TablesFailure failure = readAllTables(files, sources, charset, ExportTables::Deferred, checkAside,
                                                    &checkedAside);
        failure.file >= 0) {
        printError(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[failure.file]), failure.outcome.message()));
        return exitRefused;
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
        FindingPrinter printer(name);
        for (const QString &fault : menuFile.walkFaults)
            printer.print({Finding::Severity::Error, 0, fault});
        return exitRefused;
    }
    // Compared first, so that a file that cannot be compared is refused before any finding.
    std::optional<Finding> stale;
    if (files.size() == 2) {
        const qsizetype menuFile = 1 - checked;
        // The export's own tables are read back only where its bytes are not the assembler file's.
        TablesSource &exported = sources[size_t(menuFile)];
        if (exported.asmBytes != source.asmBytes) {
            if (Outcome read = readExportTables(exported); !read) {
                printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(files[menuFile]), read.message()));
                return exitRefused;
            }
            stale = staleness(QDir::toNativeSeparators(files[menuFile]), exported, shownName, source);
        }
    }
    // The findings of an assembler file are printed as the check makes them, or as it made
    // them beside the menu file.
    FindingPrinter printer(shownName);
    bool errors = false;
    if (checkedAside.valid())
        checkedAside.get();
    if (held.done) {
        if (held.failure)
            std::rethrow_exception(held.failure);
        std::fwrite(held.lines.constData(), 1, size_t(held.lines.size()), stdout);
        errors = held.errors;
    } else if (source.isAsmFile) {
        errors = checkTables(source.tables, options, printer);
    } else {
        const std::vector<Finding> findings = menuFileFindings(*source.tree, displayWidth, charset);
        for (const Finding &finding : findings)
            printer.print(finding);
        errors = hasErrors(findings);
    }
    if (stale) {
        printer.print(*stale);
        errors = errors || stale->severity == Finding::Severity::Error;
    }
    printer.flush();
    return errors ? exitRefused : 0;
}
