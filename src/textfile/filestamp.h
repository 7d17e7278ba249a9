#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// What a file held when the program last read or wrote it, so that it can tell later whether
// the file still holds that: its size and a hash of its bytes, and the time it was changed.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    QByteArray hash;
    QDateTime modified;

    // The file was looked for and not found.
    static FileStamp missing() { return {}; }
    // The file at path holds bytes, just read or written.
    static FileStamp of(const QString &path, QByteArrayView bytes);
    // The same for a file written in pieces, given their total size and contentHash.
    static FileStamp of(const QString &path, qint64 size, const QByteArray &hash);

    // Whether bytes are what the file held.
    bool holds(QByteArrayView bytes) const;
};

// The hash FileStamp keeps, of bytes given whole.
QByteArray contentHash(QByteArrayView bytes);
