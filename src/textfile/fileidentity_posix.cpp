#include "fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity identityOf(const struct stat &status)
{
    FileIdentity identity;
    identity.size = status.st_size;
    identity.modified = nanoseconds(status.st_mtim);
    identity.changed = nanoseconds(status.st_ctim);
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    return identity;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> fileIdentity(QFileDevice &file)
{
    struct stat status = {};
    const int handle = file.handle();
    if (handle < 0 || ::fstat(handle, &status) != 0)
        return std::nullopt;
    return identityOf(status);
}
