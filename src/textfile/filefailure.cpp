/*
 * Turns a failed read or write into one German sentence by asking the file system again after the
 * failure. readCause and writeCause try the possible obstacles in a fixed order and return the
 * first that fits; both share placeCause for what stands at the path or is wrong with its folder.
 * When no test fits, a general sentence about the medium remains.
 */
#include "filefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What stands in the way of a file at path before its own permissions are asked, or an
// empty text.
QString placeCause(const QFileInfo &file)
{
    if (file.isDir())
        return QStringLiteral("Unter diesem Namen steht ein Ordner, keine Datei.");
    std::error_code error;
    // With the error code passed in, a path whose status can't be read counts as no socket instead
    // of throwing.
    if (std::filesystem::is_socket(std::filesystem::path(file.filePath().toStdU16String()), error))
        return QStringLiteral("Unter diesem Namen steht ein Socket, keine Datei; in ihn lässt sich nichts schreiben.");
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(shownPath(folder.absoluteFilePath()));
    if (!folder.isDir())
        return QStringLiteral("„%1“ ist kein Ordner.").arg(shownPath(folder.absoluteFilePath()));
    return QString();
}

} // namespace

namespace FileFailure {

QString readCause(const QString &path, QFileDevice::FileError error)
{
    const QFileInfo file(path);
    if (!file.exists() && !file.isSymLink())
        return QStringLiteral("Die Datei gibt es nicht.");
    if (const QString cause = placeCause(file); !cause.isEmpty())
        return cause;
    if (!file.isReadable())
        return QStringLiteral("Das Recht, die Datei zu lesen, fehlt.");
    if (error == QFileDevice::ResourceError)
        return QStringLiteral("Dem System fehlen die Mittel, die Datei zu lesen.");
    return QStringLiteral("Der Datenträger hat das Lesen mit einem Fehler abgebrochen.");
}

QString writeCause(const QString &path, QFileDevice::FileError error)
{
    // A full disk is the one cause that the state afterwards does not show.
    if (error == QFileDevice::ResourceError)
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
    const QFileInfo file(path);
    if (const QString cause = placeCause(file); !cause.isEmpty())
        return cause;
    const QFileInfo folder(file.absolutePath());
    // Asked before the permissions, because on a read-only file system the checks below fail too
    // and would blame a missing right.
    if (QStorageInfo(folder.absoluteFilePath()).isReadOnly())
        return QStringLiteral("Das Dateisystem ist schreibgeschützt.");
    // A file that does not exist yet is not writable either, so exists() keeps it from being
    // called write-protected; for it the folder's right decides.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("Die Datei ist schreibgeschützt, oder das Recht, sie zu schreiben, fehlt.");
    if (!folder.isWritable())
        return QStringLiteral("Das Recht, im Ordner „%1“ zu schreiben, fehlt.").arg(shownPath(folder.absoluteFilePath()));
    return QStringLiteral("Der Datenträger hat das Schreiben mit einem Fehler abgebrochen.");
}

QString byteBound(qint64 maxBytes)
{
    // The division drops the remainder: 1572864 gives "1 MiB (1.572.864 Bytes)", so only the byte
    // count is exact.
    return QStringLiteral("%1 MiB (%2 Bytes)")
        .arg(maxBytes / (1024 * 1024))
        .arg(QLocale(QLocale::German).toString(maxBytes));
}

} // namespace FileFailure
