#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>

// The files the editor keeps for the user alone, such as the recovery files, are read and
// replaced only as regular files of the user's own. Whatever else lies under such a name (a
// symbolic link, also one that leads nowhere, a FIFO, a device, a folder, a file of another
// user) is left alone: never followed, opened, written through or deleted. On Unix the checks
// are lstat and an open with O_NOFOLLOW and O_NONBLOCK whose fstat must agree; elsewhere
// QFileInfo's view of links and regular files stands in.
namespace OwnFile {

struct Found
{
    enum Kind { Missing, Own, Foreign } kind = Missing;
    // For Foreign: what lies there, in German ("eine symbolische Verknüpfung").
    QString what;
};

// What lies under path, looked at without following a link.
Found look(const QString &path);

// The whole of the user's own regular file at path, up to maxBytes; anything else under the
// name, and a file larger than maxBytes, is refused with its name and what it is.
Outcome read(const QString &path, qint64 maxBytes, QByteArray &bytes);

// Makes the folder at path, with its parents, for the user alone (0700 on Unix); a folder of
// the user's own that is there already is closed to others too. False when there is no such
// folder afterwards.
bool makePrivateFolder(const QString &path);

// The message for something at path that is not the user's own regular file.
QString foreignMessage(const QString &path, const QString &what);

} // namespace OwnFile
