#pragma once

#include "devicetables.h"
#include "model/outcome.h"

#include <QByteArray>
#include <QStringList>

// Rebuilds a menu file from the tables alone: the tree of display texts, with the routine of
// each command entry as its function text. Menus are found the way the export numbers them
// (breadth-first, in the order the commands stand); tables numbered otherwise are followed as
// the device follows them. notes says, in German, what the tables do not hold and is lost.
// Refused when the tables do not form one tree: the message names the first fault.
Outcome recoverMenuFile(const DeviceTables &tables, QByteArray &menuFile, QStringList &notes);
