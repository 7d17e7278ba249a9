#include "toolsupport.h"

#include "menufile.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "exportedtables.h"
#include "textfilereader.h"
#include "textfilewriter.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool standardOutputLostTold = false;

} // namespace

void printError(const QString &message)
{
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

Outcome readTables(const QString &path, TablesSource &source, DisplayCharset charset, ExportTables exportTables)
{
    QByteArray bytes;
    if (Outcome read = readInputFile(path, bytes); !read)
        return read;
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

Outcome readExportTables(TablesSource &source)
{
    if (!source.tablesDeferred)
        return Outcome::success();
    source.tablesDeferred = false;
    const Outcome read = readDeviceTables(source.asmBytes, source.tables);
    source.tables.charset = source.charset;
    return read;
}
