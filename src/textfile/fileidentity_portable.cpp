#include "fileidentity.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

qint64 nanoseconds(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() * 1000000 : 0;
}

} // namespace

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    FileIdentity identity;
    identity.size = info.size();
    identity.modified = nanoseconds(info.lastModified());
    identity.changed = nanoseconds(info.metadataChangeTime());
    identity.created = nanoseconds(info.birthTime());
    return identity;
}

std::optional<FileIdentity> fileIdentity(QFileDevice &file)
{
    return fileIdentity(file.fileName());
}
