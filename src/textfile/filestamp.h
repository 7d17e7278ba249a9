#pragma once

#include "fileidentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What a file held when the program last read or wrote it, so that it can tell later whether
// the file still holds that: the file's identity then, and the size and hash of its bytes.
// An identity that is the same now says that the file was not touched, without reading it;
// another one says only that the file was touched, and its bytes tell whether it changed.
struct FileStamp
{
    bool exists = false;
    std::optional<FileIdentity> identity;
    qint64 size = 0;
    quint64 hash = 0;

    // The file was looked for and not found.
    static FileStamp missing() { return {}; }
    // A file of identity holds size bytes of the given contentHashOf.
    static FileStamp of(const std::optional<FileIdentity> &identity, qint64 size, quint64 hash)
    {
        return {true, identity, size, hash};
    }

    // Whether a file of identity is the one stamped, untouched since.
    bool isUntouched(const std::optional<FileIdentity> &now) const { return exists && identity && identity == now; }
    // Whether other, another stamp of a file, stamps the same bytes.
    bool holdsTheSameAs(const FileStamp &other) const
    {
        return exists && other.exists && size == other.size && hash == other.hash;
    }
};

// A hash of bytes that stays the same from version to version of the program (SHA-256), for
// names made from a text: a file named by it is found again by the next version.
QByteArray contentHash(QByteArrayView bytes);
