#pragma once

#include "outcome.h"
#include "devicetables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class MenuTree;

// Exit codes that build scripts can tell apart.
constexpr int exitRefused = 1;
constexpr int exitWrongUsage = 2;

// The file name that stands for standard output.
inline const QString standardOutputName = QStringLiteral("-");

void printError(const QString &message);
void printLine(const QString &line);
// Whether all that was printed on standard output reached it: everything is flushed first,
// so a full device that took nothing of a short output is found too. Once the failure was
// told, as writeOutput tells it for "-", it is not found again.
bool standardOutputWritten();
// Tells on stderr that standard output could not be written.
void tellStandardOutputLost();

Outcome readInputFile(const QString &path, QByteArray &bytes);
// Writes bytes to the file at path atomically, or to standard output for "-".
Outcome writeOutput(const QString &path, const QByteArray &bytes);

// The tables of an assembler file, or of what the export writes for a menu file; for a menu
// file, meantAsRoutine says which commands are routines, and walkFaults what the export refuses
// to write because the device would walk it wrong, one message an entry.
struct TablesSource
{
    bool isAsmFile = false;
    QByteArray asmBytes;
    DeviceTables tables;
    std::vector<bool> meantAsRoutine;
    QStringList walkFaults;
    DisplayCharset charset = DisplayCharset::Windows1252;
    bool tablesDeferred = false;
    // The menu file's tree, which a check of it checks entry by entry.
    std::shared_ptr<MenuTree> tree;
};
// Whether a menu file's tables are read back from its export at once or only once asked for.
enum class ExportTables { Read, Deferred };
// A menu file's tables are what the export writes for the display's character set. Deferred,
// only its export's bytes, walk faults and routines are there until readExportTables.
Outcome readTables(const QString &path, TablesSource &source, DisplayCharset charset = DisplayCharset::Windows1252,
                   ExportTables exportTables = ExportTables::Read);
// The tables of each file, as readTables reads them, into sources; the first file, in their
// order, that could not be read, and why. Of a menu file and an assembler file,
// withAsmTables is given the assembler file's tables once they are read. With asideWork, the
// assembler file is read and given to withAsmTables on a second thread, which may go on after
// this returns, until asideWork is waited for or let go: withAsmTables must then touch
// nothing but its own and the tables, and those only to read them.
struct TablesFailure
{
    qsizetype file = -1;
    Outcome outcome = Outcome::success();
};
using AsmTablesWork = std::function<void(qsizetype file, const TablesSource &source)>;
TablesFailure readAllTables(const QStringList &files, std::vector<TablesSource> &sources, DisplayCharset charset,
                            ExportTables exportTables, const AsmTablesWork &withAsmTables = {},
                            std::future<void> *asideWork = nullptr);
// Reads the tables of a menu file's export that readTables deferred.
Outcome readExportTables(TablesSource &source);
// The sources' trees stay as they are until the program ends, which gives their memory back
// at once: freed node by node, a million nodes took a tenth of a check of their menu file.
void keepTreesUntilExit(std::vector<TablesSource> &sources) noexcept;
