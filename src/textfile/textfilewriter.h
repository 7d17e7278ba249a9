#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QString>

// Replaces the file at path by bytes in one step: either the whole new content is there
// afterwards, or the old file is left as it was and the outcome says why. Only when the
// folder may not be written but the file may, the file is written in place; a failure then
// says that the file is no longer whole.
Outcome writeFileAtomically(const QString &path, const QByteArray &bytes);

// A seam for tests on a system where no small file system can be mounted: from now on the
// writer fails like a full disk once it has written bytesLeft bytes of a file; -1 lifts it.
void setSpaceLeftForTesting(qint64 bytesLeft);
