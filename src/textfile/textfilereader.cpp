#include "textfilereader.h"

#include "contenthash.h"
#include "filefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

Outcome refused(const QString &path, const QString &cause)
{
    return Outcome::failure(
        QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(QDir::toNativeSeparators(path), cause));
}

Outcome tooLarge(const QString &path, qint64 maxBytes)
{
    return refused(path, QStringLiteral("Sie ist größer als %1.").arg(FileFailure::byteBound(maxBytes)));
}

Outcome readBounded(const QString &path, qint64 maxBytes, QByteArray &bytes, FileStamp *stamp)
{
    QFile file(path);
    if (!file.exists() && !QFileInfo(path).isSymLink())
        return Outcome::failure(QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(QDir::toNativeSeparators(path)));
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return refused(path, FileFailure::readCause(path, file.error()));
    // A regular file says its size; a device or pipe is read up to one byte past the bound.
    if (!file.isSequential() && file.size() > maxBytes)
        return tooLarge(path, maxBytes);
    // The identity before the first byte is read: a change while it is read gives the file
    // another one, so the next look at the file reads it again.
    std::optional<FileIdentity> identity;
    std::optional<ContentHasher> hasher;
    if (stamp) {
        identity = fileIdentity(file);
        hasher.emplace();
    }
    QByteArray read;
    if (!file.isSequential())
        read.reserve(file.size());
    constexpr qint64 chunkSize = qint64(1) << 20;
    while (read.size() <= maxBytes) {
        const qint64 wanted = qMin(chunkSize, maxBytes + 1 - read.size());
        const qsizetype start = read.size();
        read.resize(start + wanted);
        const qint64 n = file.read(read.data() + start, wanted);
        if (n < 0)
            return refused(path, FileFailure::readCause(path, file.error()));
        read.resize(start + n);
        if (n == 0)
            break;
        if (hasher)
            hasher->add(QByteArrayView(read).sliced(start));
    }
    if (read.size() > maxBytes)
        return tooLarge(path, maxBytes);
    if (stamp)
        *stamp = FileStamp::of(identity, read.size(), hasher->result());
    bytes = std::move(read);
    return Outcome::success();
}

} // namespace

Outcome readWholeFile(const QString &path, qint64 maxBytes, QByteArray &bytes, FileStamp *stamp)
{
    return refusedWhenOutOfMemory([&] { return readBounded(path, maxBytes, bytes, stamp); });
}
