#pragma once

#include "contenthash.h"
#include "filestamp.h"
#include "outcome.h"
#include "replacementfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>

// Replaces the file at path by bytes in one step: either the whole new content is there
// afterwards, or the old file is left as it was and the outcome says why. Only when the
// folder may not be written but the file may, the file is written in place; a failure then
// says that the file is no longer whole. An output that is no file (a device such as /dev/null,
// a FIFO) is written into as a stream and never replaced. With written, what the file holds
// afterwards is stamped there.
Outcome writeFileAtomically(const QString &path, const QByteArray &bytes, FileStamp *written = nullptr);

// The new content of the file at path, written piece by piece into a new file beside it and
// put in place of the old one in one step by commit, so a large content need not be held in
// memory whole. The new file is synced to the disk before it takes the old one's place, and
// the folder after; a failure at any step leaves the old file as it was and says so. Unlike
// writeFileAtomically it never writes into the file itself: where no new file can be made
// beside it, open fails, and the caller writes the content with writeFileAtomically once the
// whole of it is known to be good.
class AtomicFileStream
{
public:
    explicit AtomicFileStream(const QString &path);
    AtomicFileStream(const AtomicFileStream &) = delete;
    AtomicFileStream &operator=(const AtomicFileStream &) = delete;
    // The new file is dropped unless it was committed.
    ~AtomicFileStream() = default;

    // Whether the new file could be made beside the old one; never for an output that is no
    // file, which takes the content with writeFileAtomically.
    bool open();
    // Adds bytes to the new file. After a failure nothing more is written; commit says why.
    void write(QByteArrayView bytes);
    // Drops the new file; the old one stays as it was.
    void cancel();
    // Puts the new file in place of the old one, or leaves the old one and says why not.
    Outcome commit();
    // After a commit that succeeded: what the file holds, its bytes hashed as they were written.
    const FileStamp &stamp() const { return m_stamp; }

private:
    friend Outcome writeFileAtomically(const QString &, const QByteArray &, FileStamp *);

    QString m_path;
    ReplacementFile m_file;
    std::optional<ContentHasher> m_hasher;
    // Whether stamp() is made: writeFileAtomically asks for it only where its caller does.
    bool m_stamping = true;
    qint64 m_written = 0;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    FileStamp m_stamp;
};

// A seam for tests on a system where no small file system can be mounted: from now on the
// writer fails like a full disk once it has written bytesLeft bytes of a file; -1 lifts it.
void setSpaceLeftForTesting(qint64 bytesLeft);

// The steps of writing a file at which a file system can report a failure.
enum class WriteStep { Write, Sync, Close, Rename, FolderSync };
// A seam for tests: from now on step fails with error, as a file system that reports it there
// would (a write or rename instead of being done, a sync, close or folder sync after it);
// QFileDevice::NoError lifts it.
void failWriteStepForTesting(WriteStep step, QFileDevice::FileError error);
