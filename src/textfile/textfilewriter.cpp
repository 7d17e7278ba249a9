#include "textfilewriter.h"

#include "filefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

qint64 spaceLeftForTesting = -1;

struct Written
{
    qint64 bytes = 0;
    QFileDevice::FileError error = QFileDevice::NoError;
};

// A full disk takes part of a write without an error; only the next write reports one, so
// the writing goes on until all is written or the device says why not.
Written writeAll(QSaveFile &file, const QByteArray &bytes)
{
    Written written;
    while (written.bytes < bytes.size()) {
        qint64 chunk = bytes.size() - written.bytes;
        if (spaceLeftForTesting >= 0) {
            chunk = qMin(chunk, spaceLeftForTesting - written.bytes);
            if (chunk <= 0) {
                written.error = QFileDevice::ResourceError;
                return written;
            }
        }
        const qint64 n = file.write(bytes.constData() + written.bytes, chunk);
        if (n <= 0) {
            written.error = file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
            return written;
        }
        written.bytes += n;
    }
    return written;
}

Outcome refused(const QString &path, const QString &cause)
{
    return Outcome::failure(
        QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), cause));
}

} // namespace

Outcome writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // The atomic replacement needs a new file in the folder. Where the folder may not be
    // written, refusing would leave the user no way to keep his work; the file is written in
    // place instead.
    const bool inPlace = !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return refused(path, FileFailure::writeCause(path, file.error()));
    const Written written = writeAll(file, bytes);
    if (written.bytes != bytes.size()) {
        file.cancelWriting();
        const QString cause = FileFailure::writeCause(path, written.error);
        if (inPlace)
            return refused(path, cause + QStringLiteral(" Die Datei wurde an ihrem Platz überschrieben, weil der Ordner "
                                                        "schreibgeschützt ist, und ist jetzt unvollständig."));
        return refused(path, cause);
    }
    if (!file.commit())
        return refused(path, FileFailure::writeCause(path, file.error()));
    return Outcome::success();
}

void setSpaceLeftForTesting(qint64 bytesLeft)
{
    spaceLeftForTesting = bytesLeft;
}
