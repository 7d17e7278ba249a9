#pragma once

#include "filestamp.h"
#include "outcome.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class MenuTree;

// The menu file: one line per node in pre-order, "outline number-node text|function text",
// Windows-1252, CR LF after every line.

// The bytes of the menu file for tree. Refused, with bytes left alone, when a node text or
// function text cannot be stored: a line break, a character without a Windows-1252 byte, or
// texts whose bytes would make the whole file look like UTF-8 to the reader ("MenÃ¼").
Outcome encodeMenuFile(const MenuTree &tree, QByteArray &bytes);

// Reads the bytes of a menu file into scratch, which must be empty. The whole file is
// checked first: a line without "-", a child line whose parent no earlier line created, or a
// key that an earlier line holds already is refused with the line number, leaving scratch
// empty. lastKey becomes the key of the last line, or empty for a file without lines.
Outcome decodeMenuFile(const QByteArray &bytes, MenuTree &scratch, QString &lastKey);

// No real menu file comes near this size: a million entries take about 28 MB, or 121 MB
// when they hang in chains 100 levels deep. A larger file,
// or a device that never ends, is refused before it fills the memory.
constexpr qint64 menuFileByteLimit = qint64(256) * 1024 * 1024;

// Reads the menu file at path into scratch, as decodeMenuFile does; a missing or unreadable
// file, or one larger than menuFileByteLimit, is refused with its name and the cause. With
// read, what the file held is stamped there once it is read.
Outcome readMenuFile(const QString &path, MenuTree &scratch, QString &lastKey, FileStamp *read = nullptr);

// Writes the whole tree to the menu file at path atomically, and stamps what it wrote into
// written. A file larger than byteLimit is refused, and the old file left as it was: the
// reader would refuse it, and the saved work could not be loaded.
// The file is written in blocks of menuFileBlockSize bytes as they are encoded, into a new
// file that replaces the old one only when all of it is written; where no new file can be
// made beside the old one, the whole content is encoded before the first byte is written.
Outcome writeMenuFile(const MenuTree &tree, const QString &path, FileStamp &written,
                      qint64 byteLimit = menuFileByteLimit);
constexpr qsizetype menuFileBlockSize = 1024 * 1024;

// The menu file at path as "speichern" would find it, when it is not what seen stamps, the
// editor's last read or write there: it was never read or written since the start-up, or
// changed or replaced since.
struct UnseenMenuFile
{
    bool seenBefore = false;   // the editor read or wrote it, or found it missing, before
    qsizetype entryCount = -1; // -1 when it does not read as a menu file
    QDateTime modified;
};
// Nothing when the file is missing, is no regular file (a device, a pipe), or holds what the
// editor last read or wrote: a file of the same identity as then (the same device, inode,
// size, modification and change time), which is not read, or one of the same bytes.
std::optional<UnseenMenuFile> unseenMenuFile(const QString &path, const std::optional<FileStamp> &seen);
