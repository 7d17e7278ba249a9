#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

// Something other than the user's own regular file, planted under a file's name: what a
// program must leave alone there. The scratch folder holds what a link leads to.
namespace PlantedName {

// The kinds that can be planted, for a table of cases.
inline QStringList kinds()
{
    return {QStringLiteral("a link to a file"), QStringLiteral("a dangling link"),
            QStringLiteral("a FIFO"),           QStringLiteral("a folder"),
            QStringLiteral("a device"),         QStringLiteral("another user's file")};
}

// The file a link of the kind leads to.
inline QString targetIn(const QString &scratch)
{
    return scratch + QStringLiteral("/Ziel.txt");
}

// Plants the kind at path; false where this system or user cannot make it (a device or
// another user's file needs root).
inline bool plant(const QString &kind, const QString &path, const QString &scratch)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (kind == u"a link to a file") {
        QFile target(targetIn(scratch));
        return target.open(QIODevice::WriteOnly) && target.write("fremd\r\n") == 7 && (target.close(), true)
               && QFile::link(targetIn(scratch), path);
    }
    if (kind == u"a dangling link")
        return QFile::link(targetIn(scratch), path);
    if (kind == u"a FIFO")
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == u"a folder")
        return QDir().mkdir(path);
    if (kind == u"a device")
        return ::geteuid() == 0 && ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (kind == u"another user's file") {
        QFile file(path);
        return ::geteuid() == 0 && file.open(QIODevice::WriteOnly) && file.write("fremd\r\n") == 7
               && (file.close(), ::chown(name.constData(), 65534, 65534) == 0);
    }
#endif
    Q_UNUSED(path);
    Q_UNUSED(scratch);
    return false;
}

// What lies at path and where a link leads, with the content of a regular file there, so
// that a test sees whether anything was written through, moved or deleted.
inline QString state(const QString &path, const QString &scratch)
{
    QString described;
#ifdef Q_OS_UNIX
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    described = QStringLiteral("mode %1 owner %2").arg(status.st_mode, 0, 8).arg(status.st_uid);
    if (S_ISLNK(status.st_mode))
        described += QStringLiteral(" link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISREG(status.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            described += QStringLiteral(" holding ") + QString::fromLatin1(file.readAll().toHex());
    }
    if (S_ISDIR(status.st_mode))
        described += QStringLiteral(" with ")
                     + QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u',');
#endif
    QFile target(targetIn(scratch));
    if (target.open(QIODevice::ReadOnly))
        described += QStringLiteral("; target holds ") + QString::fromLatin1(target.readAll().toHex());
    else
        described += QFileInfo::exists(targetIn(scratch)) ? QStringLiteral("; target unreadable")
                                                          : QStringLiteral("; no target");
    return described;
}

} // namespace PlantedName
