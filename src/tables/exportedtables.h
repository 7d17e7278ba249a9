#pragma once

#include "devicetables.h"
#include "outcome.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

class MenuTree;

// The tables as the export writes them for tree (which gets its menu numbers), with the bytes
// of the assembler file, and which commands are routines: the export of a command node. What
// the device would walk wrong, and the export refuses, is in walkFaults, one message an entry,
// and the tables hold it as typed.
// The export alone, without reading its tables back.
Outcome exportedFile(MenuTree &tree, QByteArray &asmBytes, std::vector<bool> &meantAsRoutine, QStringList &walkFaults,
                     DisplayCharset charset = DisplayCharset::Windows1252);
Outcome exportedTables(MenuTree &tree, QByteArray &asmBytes, DeviceTables &tables, std::vector<bool> &meantAsRoutine,
                       QStringList &walkFaults, DisplayCharset charset = DisplayCharset::Windows1252);
