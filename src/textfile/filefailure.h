#pragma once

#include <QFileDevice>
#include <QString>

// Why a file could not be read or written, as a German sentence of our own: Qt's error texts
// are English and say "Unknown error" for a full disk. The cause is found from what Qt
// reports and from the state of the file, its folder and its file system afterwards.
namespace FileFailure {

QString readCause(const QString &path, QFileDevice::FileError error);
QString writeCause(const QString &path, QFileDevice::FileError error);

} // namespace FileFailure
