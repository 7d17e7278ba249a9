/*
 * Builds file stamps from content and compares later content with them.
 */
#include "filestamp.h"

#include <QCryptographicHash>
#include <QFileInfo>

QByteArray contentHash(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

FileStamp FileStamp::of(const QString &path, QByteArrayView bytes)
{
    return of(path, bytes.size(), contentHash(bytes));
}

FileStamp FileStamp::of(const QString &path, qint64 size, const QByteArray &hash)
{
    return {true, size, hash, QFileInfo(path).lastModified()};
}

bool FileStamp::holds(QByteArrayView bytes) const
{
    // The hash comes last, so bytes of another size are never hashed; a missing file doesn't hold
    // even empty bytes.
    return exists && size == bytes.size() && hash == contentHash(bytes);
}
