#include "textfilewriter.h"

#include "filefailure.h"
#include "fileowner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

qint64 spaceLeftForTesting = -1;
std::array<QFileDevice::FileError, 5> failuresForTesting = {};

QFileDevice::FileError injected(WriteStep step)
{
    return failuresForTesting[size_t(step)];
}

// The failure of a step that was done, or the one a test makes it report.
QFileDevice::FileError checked(WriteStep step, QFileDevice::FileError error)
{
    return error != QFileDevice::NoError ? error : injected(step);
}

// A full disk takes part of a write without an error; only the next write reports one, so
// the writing goes on until all is written or the device says why not. The file is opened
// unbuffered, so that every byte has reached the file or failed when this returns: a buffer
// would be written only when the file is closed, where a failure goes unnoticed. written
// counts the bytes of the file so far, those of earlier pieces included.
QFileDevice::FileError writeAll(QFileDevice &file, QByteArrayView bytes, qint64 &written)
{
    if (const QFileDevice::FileError error = injected(WriteStep::Write); error != QFileDevice::NoError)
        return error;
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

// Where the folder may not be written, refusing would leave the user no way to keep his work;
// the file is written in place instead, and a failure says that it is incomplete.
Outcome writtenInPlace(const QString &path, const QByteArray &bytes, FileStamp *written)
{
    ReplacementFile file(path);
    QFileDevice::FileError error = file.openInPlace();
    if (error != QFileDevice::NoError)
        return refused(path, FileFailure::writeCause(path, error));
    qint64 done = 0;
    error = writeAll(file.device(), bytes, done);
    if (error == QFileDevice::NoError)
        error = checked(WriteStep::Sync, file.sync());
    const std::optional<FileIdentity> identity = file.identity();
    if (const QFileDevice::FileError closed = checked(WriteStep::Close, file.close()); error == QFileDevice::NoError)
        error = closed;
    if (error != QFileDevice::NoError)
        return refused(path, FileFailure::writeCause(path, error)
                                 + QStringLiteral(" Die Datei wurde an ihrem Platz überschrieben, weil der Ordner "
                                                  "schreibgeschützt ist, und ist jetzt unvollständig."));
    if (written)
        *written = FileStamp::of(identity, bytes.size(), contentHashOf(bytes));
    return Outcome::success();
}

// The new file takes the place of the old one, and so its permissions, owner and group.
void takeOverOldFile(ReplacementFile &file, const QString &path)
{
    const QFileInfo old(path);
    if (old.isFile())
        giveOwnerAndMode(file.device(), old.canonicalFilePath());
}

// The identity of the file now at path, when it is the new file: the rename gave it another
// change time than the open file had.
std::optional<FileIdentity> identityInPlace(const QString &path, const std::optional<FileIdentity> &written)
{
    std::optional<FileIdentity> now = fileIdentity(path);
    if (!now || !written || now->device != written->device || now->inode != written->inode)
        return std::nullopt;
    return now;
}

} // namespace

Outcome writeFileAtomically(const QString &path, const QByteArray &bytes, FileStamp *written)
{
    if (isStreamOutput(path))
        return writtenAsStream(path, bytes);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable())
        return writtenInPlace(path, bytes, written);
    AtomicFileStream file(path);
    // Without a stamp asked for, as for the assembler file, the bytes need no hash.
    file.m_stamping = written != nullptr;
    if (!file.open())
        return refused(path, FileFailure::writeCause(path, file.m_error));
    file.write(bytes);
    Outcome committed = file.commit();
    if (committed && written)
        *written = file.stamp();
    return committed;
}

AtomicFileStream::AtomicFileStream(const QString &path) : m_path(path), m_file(path) {}

bool AtomicFileStream::open()
{
    // A stream output takes the content only once the whole of it is known to be good.
    if (isStreamOutput(m_path))
        return false;
    m_error = m_file.create();
    return m_error == QFileDevice::NoError;
}

void AtomicFileStream::write(QByteArrayView bytes)
{
    if (m_error != QFileDevice::NoError)
        return;
    const qint64 from = m_written;
    m_error = writeAll(m_file.device(), bytes, m_written);
    if (m_error == QFileDevice::NoError)
        m_file.startWriting(from, m_written - from);
    if (!m_stamping)
        return;
    if (!m_hasher)
        m_hasher.emplace();
    m_hasher->add(bytes);
}

void AtomicFileStream::cancel()
{
    if (m_error == QFileDevice::NoError)
        m_error = QFileDevice::AbortError;
}

Outcome AtomicFileStream::commit()
{
    if (m_error != QFileDevice::NoError)
        return refused(m_path, FileFailure::writeCause(m_path, m_error));
    takeOverOldFile(m_file, m_path);
    if (const QFileDevice::FileError error = checked(WriteStep::Sync, m_file.sync()); error != QFileDevice::NoError)
        return refused(m_path, FileFailure::writeCause(m_path, error));
    const std::optional<FileIdentity> identity = m_stamping ? m_file.identity() : std::nullopt;
    if (const QFileDevice::FileError error = checked(WriteStep::Close, m_file.close()); error != QFileDevice::NoError)
        return refused(m_path, FileFailure::writeCause(m_path, error));
    QFileDevice::FileError error = injected(WriteStep::Rename);
    if (error == QFileDevice::NoError)
        error = m_file.putInPlace();
    if (error != QFileDevice::NoError)
        return refused(m_path, FileFailure::writeCause(m_path, error));
    if (error = checked(WriteStep::FolderSync, m_file.syncFolder()); error != QFileDevice::NoError) {
        const QString cause = FileFailure::writeCause(m_path, error);
        if (m_file.takeBack())
            return refused(m_path, cause + QStringLiteral(" Die alte Datei steht wieder an ihrem Platz."));
        return refused(m_path, cause
                                   + QStringLiteral(" Die neue Datei steht an ihrem Platz, doch ob sie einen Absturz "
                                                    "übersteht, ist offen."));
    }
    m_file.finish();
    if (m_stamping) {
        if (!m_hasher)
            m_hasher.emplace();
        m_stamp = FileStamp::of(identityInPlace(m_path, identity), m_written, m_hasher->result());
    }
    return Outcome::success();
}

void setSpaceLeftForTesting(qint64 bytesLeft)
{
    spaceLeftForTesting = bytesLeft;
}

void failWriteStepForTesting(WriteStep step, QFileDevice::FileError error)
{
    failuresForTesting[size_t(step)] = error;
}
