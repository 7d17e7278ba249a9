#pragma once

#include <QFileDevice>
#include <QString>

// Why a file could not be read or written, as a German sentence of our own: Qt's error texts
// are English and say "Unknown error" for a full disk. The cause is found from what Qt
// reports and from the state of the file, its folder and its file system afterwards.
namespace FileFailure {

QString readCause(const QString &path, QFileDevice::FileError error);
QString writeCause(const QString &path, QFileDevice::FileError error);
// A bound on a file's size as a message names it: "256 MiB (268.435.456 Bytes)".
QString byteBound(qint64 maxBytes);

} // namespace FileFailure
