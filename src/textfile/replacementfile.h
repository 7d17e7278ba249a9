#pragma once

#include "fileidentity.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

#include <optional>

// The new file that takes the place of the file at path, made in its folder and put in its
// place in steps, each of which says when it fails: QSaveFile's commit ignores the result of
// its sync, and a file system that reports a full disk or an I/O error only there (network and
// FUSE file systems) would lose the file unnoticed. Until putInPlace the old file stays as it
// was; after it, takeBack puts the old file back where the system can exchange two names.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &path);
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;
    // A new file not put in place goes; the old one stays.
    ~ReplacementFile();

    // Makes the new file, nameless until close where the system allows it (Linux), so that a
    // program killed while writing leaves nothing behind; otherwise under a name not taken.
    QFileDevice::FileError create();
    // Opens the file itself instead, emptied, for a folder in which no new file may be made.
    QFileDevice::FileError openInPlace();

    QFileDevice &device() { return m_file; }
    // What the open file is, as the file system tells it now.
    std::optional<FileIdentity> identity() { return fileIdentity(m_file); }

    // Asks the system to start putting the bytes written from from on on the disk, so that
    // the disk writes them while more are made, and sync has less to wait for. Where the system
    // cannot, sync writes them all.
    void startWriting(qint64 from, qint64 length);
    // Asks the system to put the file's bytes on the disk, and says whether it did.
    QFileDevice::FileError sync();
    // Gives a nameless new file its temporary name, and closes the file.
    QFileDevice::FileError close();
    // Puts the new file in place of the old one in one step; the old one stays under the
    // temporary name, where the system can exchange two names, until finish.
    QFileDevice::FileError putInPlace();
    // Asks the system to put the folder's names on the disk, so that the new name survives a
    // crash.
    QFileDevice::FileError syncFolder();
    // After putInPlace: the old file in its place again, and the new one gone; false where
    // the old one could not be kept.
    bool takeBack();
    // Removes the old file kept aside by putInPlace.
    void finish();

private:
    QString m_path;
    QString m_temporaryName;
    QFile m_file;
    int m_handle = -1;
    bool m_nameless = false;
    bool m_inPlace = false;
    bool m_oldKeptAside = false;
    bool m_placed = false;
};
