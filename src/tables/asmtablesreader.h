#pragma once

#include "devicetables.h"
#include "outcome.h"

#include <QByteArray>
#include <QByteArrayView>

// Reads an assembler file in the format the export writes into the four tables as the device
// holds them: a label line per table ("MenueText:" and its directive), further lines of the
// same directive that continue it, comment lines (";") and blank lines anywhere; CR LF or LF.
// MenueEntrys, MenueText and MenueCmdPos are DB lines, MenueCmd DW lines, in this order. A
// file not in this format is refused with the line and what was expected there.
// The tables keep views into bytes, which they share.
Outcome readDeviceTables(const QByteArray &bytes, DeviceTables &tables);

// Whether bytes start the way an assembler file does (a comment or the first label), not the
// way a menu file does (an outline number).
bool looksLikeAsmFile(QByteArrayView bytes);
