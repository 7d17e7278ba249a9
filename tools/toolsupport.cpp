#include "toolsupport.h"

#include "menufile.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "exportedtables.h"
#include "textfilereader.h"
#include "textfilewriter.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <system_error>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool standardOutputLostTold = false;

} // namespace

void printError(const QString &message)
{
    // The temporary byte array lives until the end of this statement, so its pointer is valid
    // during the call.
    std::fprintf(stderr, "menu2asm: %s\n", message.toLocal8Bit().constData());
}

void printLine(const QString &line)
{
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
}

bool standardOutputWritten()
{
    return standardOutputLostTold || (std::fflush(stdout) == 0 && !std::ferror(stdout));
}

void tellStandardOutputLost()
{
    printError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
    standardOutputLostTold = true;
}

Outcome readInputFile(const QString &path, QByteArray &bytes)
{
    return readWholeFile(path, menuFileByteLimit, bytes);
}

Outcome writeOutput(const QString &path, const QByteArray &bytes)
{
    if (path != standardOutputName)
        return writeFileAtomically(path, bytes);
    std::fflush(stdout);
#ifdef Q_OS_WIN
    // The file's own CR LF, not a second CR from the text mode of the console.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
        || std::fflush(stdout) != 0) {
        standardOutputLostTold = true;
        return Outcome::failure(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."));
    }
    return Outcome::success();
}

namespace {

// The tables of a file read into bytes.
Outcome tablesOf(const QByteArray &bytes, TablesSource &source, DisplayCharset charset, ExportTables exportTables)
{
    source.isAsmFile = looksLikeAsmFile(bytes);
    if (source.isAsmFile) {
        source.asmBytes = bytes;
        return readDeviceTables(bytes, source.tables);
    }
    source.tree = std::make_shared<MenuTree>();
    MenuTree &tree = *source.tree;
    QString lastKey;
    if (Outcome read = decodeMenuFile(bytes, tree, lastKey); !read)
        return read;
    source.charset = charset;
    if (exportTables == ExportTables::Deferred) {
        source.tablesDeferred = true;
        return exportedFile(tree, source.asmBytes, source.meantAsRoutine, source.walkFaults, charset);
    }
    return exportedTables(tree, source.asmBytes, source.tables, source.meantAsRoutine, source.walkFaults, charset);
}

} // namespace

void keepTreesUntilExit(std::vector<TablesSource> &sources) noexcept
{
    // Reachable from here to the end, so no leak checker counts them.
    static std::vector<std::shared_ptr<MenuTree>> *kept = nullptr;
    try {
        if (!kept)
            kept = new std::vector<std::shared_ptr<MenuTree>>;
        for (TablesSource &source : sources) {
            if (source.tree)
                kept->push_back(std::move(source.tree));
        }
    } catch (const std::bad_alloc &) {
        // Then the trees left go with their sources, as any.
    }
}

Outcome readTables(const QString &path, TablesSource &source, DisplayCharset charset, ExportTables exportTables)
{
    QByteArray bytes;
    if (Outcome read = readInputFile(path, bytes); !read)
        return read;
    return tablesOf(bytes, source, charset, exportTables);
}

TablesFailure readAllTables(const QStringList &files, std::vector<TablesSource> &sources, DisplayCharset charset,
                            ExportTables exportTables, const AsmTablesWork &withAsmTables, std::future<void> *asideWork)
{
    sources.assign(size_t(files.size()), TablesSource());
    std::vector<QByteArray> bytes(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (Outcome read = readInputFile(files[i], bytes[size_t(i)]); !read)
            return {i, read};
    }
    // An assembler file beside a menu file is read, and worked on, on a second thread while
    // this one reads and exports the menu file: they share nothing, and the tree stays on the
    // thread of the program. Their outcomes count in the order of the files all the same, an
    // allocation that failed too.
    qsizetype asmFile = -1;
    if (files.size() == 2 && looksLikeAsmFile(bytes[0]) != looksLikeAsmFile(bytes[1]))
        asmFile = looksLikeAsmFile(bytes[0]) ? 0 : 1;
    qsizetype aside = asideWork ? asmFile : -1;
    std::future<Outcome> asideOutcome;
    if (aside >= 0) {
        try {
            // The thread holds all it touches, the file's bytes, its promise and its work, but
            // for the caller's source: it may go on after this returns.
            std::promise<Outcome> told;
            asideOutcome = told.get_future();
            *asideWork = std::async(std::launch::async, [told = std::move(told), fileBytes = bytes[size_t(aside)],
                                                         &source = sources[size_t(aside)], work = withAsmTables, aside,
                                                         charset, exportTables]() mutable {
                Outcome outcome = Outcome::success();
                try {
                    outcome = tablesOf(fileBytes, source, charset, exportTables);
                } catch (...) {
                    told.set_exception(std::current_exception());
                    return;
                }
                const bool read = outcome.ok();
                told.set_value(std::move(outcome));
                if (read && work)
                    work(aside, source);
            });
        } catch (const std::system_error &) {
            // Without a second thread the files are read in turn.
            aside = -1;
        }
    }
    std::vector<Outcome> outcomes(size_t(files.size()), Outcome::success());
    std::vector<std::exception_ptr> failures(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i == aside)
            continue;
        try {
            outcomes[size_t(i)] = tablesOf(bytes[size_t(i)], sources[size_t(i)], charset, exportTables);
            if (outcomes[size_t(i)] && i == asmFile && withAsmTables)
                withAsmTables(i, sources[size_t(i)]);
        } catch (...) {
            failures[size_t(i)] = std::current_exception();
        }
        // Read in turn, a file after one that failed is not read.
        if ((!outcomes[size_t(i)] || failures[size_t(i)]) && aside < 0)
            break;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i == aside)
            outcomes[size_t(i)] = asideOutcome.get();
        if (failures[size_t(i)])
            std::rethrow_exception(failures[size_t(i)]);
        if (!outcomes[size_t(i)])
            return {i, outcomes[size_t(i)]};
    }
    return {};
}

Outcome readExportTables(TablesSource &source)
{
    if (!source.tablesDeferred)
        return Outcome::success();
    source.tablesDeferred = false;
    const Outcome read = readDeviceTables(source.asmBytes, source.tables);
    source.tables.charset = source.charset;
    return read;
}
