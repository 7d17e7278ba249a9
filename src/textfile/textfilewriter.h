#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

// Replaces the file at path by bytes in one step: either the whole new content is there
// afterwards, or the old file is left as it was and the outcome says why. Only when the
// folder may not be written but the file may, the file is written in place; a failure then
// says that the file is no longer whole. An output that is no file (a device such as /dev/null,
// a FIFO) is written into as a stream and never replaced.
Outcome writeFileAtomically(const QString &path, const QByteArray &bytes);

// The new content of the file at path, written piece by piece into a new file beside it and
// put in place of the old one in one step by commit, so a large content need not be held in
// memory whole. Unlike writeFileAtomically it never writes into the file itself: where no new
// file can be made beside it, open fails, and the caller writes the content with
// writeFileAtomically once the whole of it is known to be good.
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

private:
    QString m_path;
    QSaveFile m_file;
    qint64 m_written = 0;
    QFileDevice::FileError m_error = QFileDevice::NoError;
};

// A seam for tests on a system where no small file system can be mounted: from now on the
// writer fails like a full disk once it has written bytesLeft bytes of a file; -1 lifts it.
void setSpaceLeftForTesting(qint64 bytesLeft);
