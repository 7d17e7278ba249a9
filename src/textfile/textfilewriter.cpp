#include "textfilewriter.h"

#include "filefailure.h"
#include "fileowner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

qint64 spaceLeftForTesting = -1;

// A full disk takes part of a write without an error; only the next write reports one, so
// the writing goes on until all is written or the device says why not. The file is opened
// unbuffered, so that every byte has reached the file or failed when this returns: a buffer
// would be written only when the file is closed, where a failure goes unnoticed. written
// counts the bytes of the file so far, those of earlier pieces included.
QFileDevice::FileError writeAll(QFileDevice &file, QByteArrayView bytes, qint64 &written)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        qint64 chunk = bytes.size() - done;
        if (spaceLeftForTesting >= 0) {
            chunk = qMin(chunk, spaceLeftForTesting - written);
            if (chunk <= 0)
                return QFileDevice::ResourceError;
        }
        const qint64 n = file.write(bytes.data() + done, chunk);
        if (n <= 0)
            return file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
        done += n;
        written += n;
    }
    return QFileDevice::NoError;
}

Outcome refused(const QString &path, const QString &cause)
{
    return Outcome::failure(
        QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(QDir::toNativeSeparators(path), cause));
}

// A device, a FIFO or a socket under the name: replacing it by a file would take it away
// (as root, /dev/null itself), so it is written into as a stream, as a shell's redirection
// does. A folder is no such output; opening it fails, and the cause says why.
bool isStreamOutput(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

Outcome writtenAsStream(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return refused(path, FileFailure::writeCause(path, file.error()));
    qint64 written = 0;
    if (const QFileDevice::FileError error = writeAll(file, bytes, written); error != QFileDevice::NoError)
        return refused(path, FileFailure::writeCause(path, error));
    return Outcome::success();
}

// The new file takes the place of the old one, and so its permissions, owner and group.
void takeOverOldFile(QSaveFile &file, const QString &path)
{
    const QFileInfo old(path);
    if (old.isFile())
        giveOwnerAndMode(file, old.canonicalFilePath());
}

} // namespace

Outcome writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    if (isStreamOutput(path))
        return writtenAsStream(path, bytes);
    // The atomic replacement needs a new file in the folder. Where the folder may not be
    // written, refusing would leave the user no way to keep his work; the file is written in
    // place instead.
    const bool inPlace = !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return refused(path, FileFailure::writeCause(path, file.error()));
    qint64 written = 0;
    if (const QFileDevice::FileError error = writeAll(file, bytes, written); error != QFileDevice::NoError) {
        file.cancelWriting();
        const QString cause = FileFailure::writeCause(path, error);
        if (inPlace)
            return refused(path, cause
                                     + QStringLiteral(" Die Datei wurde an ihrem Platz überschrieben, weil der Ordner "
                                                      "schreibgeschützt ist, und ist jetzt unvollständig."));
        return refused(path, cause);
    }
    if (!inPlace)
        takeOverOldFile(file, path);
    if (!file.commit())
        return refused(path, FileFailure::writeCause(path, file.error()));
    return Outcome::success();
}

AtomicFileStream::AtomicFileStream(const QString &path) : m_path(path), m_file(path)
{
    m_file.setDirectWriteFallback(false);
}

bool AtomicFileStream::open()
{
    // A stream output takes the content only once the whole of it is known to be good.
    if (isStreamOutput(m_path))
        return false;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void AtomicFileStream::write(QByteArrayView bytes)
{
    if (m_error == QFileDevice::NoError)
        m_error = writeAll(m_file, bytes, m_written);
}

void AtomicFileStream::cancel()
{
    m_file.cancelWriting();
    if (m_error == QFileDevice::NoError)
        m_error = QFileDevice::AbortError;
}

Outcome AtomicFileStream::commit()
{
    if (m_error != QFileDevice::NoError) {
        m_file.cancelWriting();
        return refused(m_path, FileFailure::writeCause(m_path, m_error));
    }
    takeOverOldFile(m_file, m_path);
    if (!m_file.commit())
        return refused(m_path, FileFailure::writeCause(m_path, m_file.error()));
    return Outcome::success();
}

void setSpaceLeftForTesting(qint64 bytesLeft)
{
    spaceLeftForTesting = bytesLeft;
}
