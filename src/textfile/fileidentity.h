#pragma once

#include <QFileDevice>
#include <QString>
#include <QtGlobal>

#include <optional>

// What the file system tells of a file without reading it, chosen so that no change of its
// content leaves all of it as it was: besides the size and the modification time, which any
// program may set back (touch -r, cp -p, rsync -t), the time of the last change of the file's
// inode, which every write, rename and change of permissions sets to the system's clock and
// none can set back, and the device and inode, which differ for a file put in place of
// another. Where the system has no inodes (Windows, and macOS here), the file's creation time
// stands in for them and the change time is the one Qt reports.
struct FileIdentity
{
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch (milliseconds where Qt reports them)
    qint64 changed = 0;
    qint64 created = 0;
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file at path, following a symbolic link; nothing when it cannot be
// found out.
std::optional<FileIdentity> fileIdentity(const QString &path);
// The identity of the file open in file, found through its handle, so that it is the file
// being read or written, whatever its name names meanwhile.
std::optional<FileIdentity> fileIdentity(QFileDevice &file);
