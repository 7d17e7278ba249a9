#pragma once

#include "devicetables.h"
#include "menufile.h"
#include "outcome.h"

#include <QByteArray>
#include <QStringList>

// Rebuilds a menu file from the tables alone: the tree of display texts, with the routine of
// each command entry as its function text. Menus are found the way the export numbers them
// (breadth-first, in the order the commands stand); tables numbered otherwise are followed as
// the device follows them. notes says, in German, what the assembler file holds that the menu
// file does not (comments, other spellings of the same values), when it holds any.
// Refused when the tables do not form one tree: the message names the first fault. Refused as
// well, before the file is built, when it would be larger than byteLimit, and where "speichern"
// refuses the tree, so that the file reads back as the tables say.
Outcome recoverMenuFile(const DeviceTables &tables, QByteArray &menuFile, QStringList &notes,
                        qint64 byteLimit = menuFileByteLimit);
