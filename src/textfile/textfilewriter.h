#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QString>

// Replaces the file at path by bytes in one step: either the whole new content is there
// afterwards, or the old file is left as it was and the outcome says why.
Outcome writeFileAtomically(const QString &path, const QByteArray &bytes);
