#pragma once

#include "filestamp.h"
#include "outcome.h"

#include <QByteArray>
#include <QString>

// Reads the whole file at path into bytes. A missing or unreadable file, and one larger than
// maxBytes (a device or pipe that never ends included), is refused with its name and the cause;
// so is a file for which the memory does not suffice. With stamp, what the file held is stamped
// there, its bytes hashed as they are read.
Outcome readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes, FileStamp *stamp = nullptr);
