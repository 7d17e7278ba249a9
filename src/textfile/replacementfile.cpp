#include "replacementfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#else
#include <filesystem>
#include <io.h>
#include <system_error>
#endif

namespace {

// The file a symbolic link names is the one replaced, as an editor saving through the link
// would: the link stays.
QString replacedPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QString temporaryNameFor(const QString &path)
{
    return path + QStringLiteral(".neu-")
           + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

QFileDevice::FileError errorOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QFileDevice::ResourceError;
    case EACCES:
    case EPERM:
        return QFileDevice::PermissionsError;
    default:
        return QFileDevice::WriteError;
    }
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A file system that cannot sync a folder has nothing to sync there.
bool cannotSyncFolders(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

ReplacementFile::ReplacementFile(const QString &path) : m_path(replacedPath(path)) {}

ReplacementFile::~ReplacementFile()
{
    if (m_handle >= 0) {
        m_file.close();
        ::close(m_handle);
    }
    if (!m_temporaryName.isEmpty() && (!m_placed || m_oldKeptAside))
        ::unlink(native(m_temporaryName).constData());
}

QFileDevice::FileError ReplacementFile::create()
{
    const QByteArray folder = native(QFileInfo(m_path).absolutePath());
#ifdef O_TMPFILE
    m_handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_nameless = m_handle >= 0;
#endif
    // The permissions a new file gets (0666 less the umask), as the old file's are given to it
    // only where there is one.
    for (int attempt = 0; m_handle < 0 && attempt < 100; ++attempt) {
        m_temporaryName = temporaryNameFor(m_path);
        m_handle = ::open(native(m_temporaryName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_handle < 0 && errno != EEXIST) {
            const int error = errno;
            m_temporaryName.clear();
            return errorOf(error);
        }
    }
    if (m_handle < 0)
        return QFileDevice::OpenError;
    return m_file.open(m_handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
               ? QFileDevice::NoError
               : QFileDevice::OpenError;
}

QFileDevice::FileError ReplacementFile::openInPlace()
{
    m_inPlace = true;
    m_handle = ::open(native(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_handle < 0)
        return errorOf(errno);
    return m_file.open(m_handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
               ? QFileDevice::NoError
               : QFileDevice::OpenError;
}

QFileDevice::FileError ReplacementFile::sync()
{
    return ::fsync(m_handle) == 0 ? QFileDevice::NoError : errorOf(errno);
}

QFileDevice::FileError ReplacementFile::close()
{
    QFileDevice::FileError error = QFileDevice::NoError;
    if (m_nameless) {
        const QByteArray handlePath = "/proc/self/fd/" + QByteArray::number(m_handle);
        int linked = -1;
        for (int attempt = 0; linked != 0 && attempt < 100; ++attempt) {
            m_temporaryName = temporaryNameFor(m_path);
            linked = ::linkat(AT_FDCWD, handlePath.constData(), AT_FDCWD, native(m_temporaryName).constData(),
                              AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST)
                break;
        }
        if (linked != 0) {
            error = errorOf(errno);
            m_temporaryName.clear();
        }
    }
    m_file.close();
    const int closed = ::close(m_handle);
    m_handle = -1;
    if (closed != 0 && error == QFileDevice::NoError)
        error = errorOf(errno);
    return error;
}

QFileDevice::FileError ReplacementFile::putInPlace()
{
    if (m_inPlace)
        return QFileDevice::NoError;
    const QByteArray from = native(m_temporaryName);
    const QByteArray to = native(m_path);
#ifdef RENAME_EXCHANGE
    // Only a file is exchanged: rename refuses to put a file in place of a folder.
    if (QFileInfo(m_path).isFile()
        && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        m_oldKeptAside = true;
        m_placed = true;
        return QFileDevice::NoError;
    }
#endif
    if (::rename(from.constData(), to.constData()) != 0)
        return errorOf(errno);
    m_placed = true;
    return QFileDevice::NoError;
}

QFileDevice::FileError ReplacementFile::syncFolder()
{
    const int folder = ::open(native(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return QFileDevice::NoError;
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    return synced == 0 || cannotSyncFolders(error) ? QFileDevice::NoError : errorOf(error);
}

bool ReplacementFile::takeBack()
{
#ifdef RENAME_EXCHANGE
    if (m_oldKeptAside
        && ::renameat2(AT_FDCWD, native(m_temporaryName).constData(), AT_FDCWD, native(m_path).constData(),
                       RENAME_EXCHANGE)
               == 0) {
        m_placed = false;
        m_oldKeptAside = false;
        return true;
    }
#endif
    return false;
}

void ReplacementFile::startWriting(qint64 from, qint64 length)
{
#ifdef SYNC_FILE_RANGE_WRITE
    // Only started: sync waits for it and says whether it failed.
    ::sync_file_range(m_handle, from, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(from);
    Q_UNUSED(length);
#endif
}

void ReplacementFile::finish()
{
    if (m_oldKeptAside) {
        const QByteArray name = native(m_temporaryName);
#ifdef O_PATH
        // The old file's name goes now; its blocks and the pages the system keeps of it, which
        // for a large file take as long to give back as writing it did, with the last handle
        // on it, closed on another thread. At the latest the program's end closes it.
        const int old = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        ::unlink(name.constData());
        if (old >= 0)
            QThreadPool::globalInstance()->start([old] { ::close(old); });
#else
        ::unlink(name.constData());
#endif
    }
    m_oldKeptAside = false;
    m_temporaryName.clear();
}

#else

namespace {

QFileDevice::FileError errorOf(const QFile &file, QFileDevice::FileError otherwise)
{
    return file.error() == QFileDevice::NoError ? otherwise : file.error();
}

} // namespace

ReplacementFile::ReplacementFile(const QString &path) : m_path(replacedPath(path)) {}

ReplacementFile::~ReplacementFile()
{
    m_file.close();
    if (!m_temporaryName.isEmpty() && !m_placed)
        QFile::remove(m_temporaryName);
}

QFileDevice::FileError ReplacementFile::create()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporaryName = temporaryNameFor(m_path);
        m_file.setFileName(m_temporaryName);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return QFileDevice::NoError;
        if (!QFileInfo::exists(m_temporaryName))
            break;
    }
    m_temporaryName.clear();
    return errorOf(m_file, QFileDevice::OpenError);
}

QFileDevice::FileError ReplacementFile::openInPlace()
{
    m_inPlace = true;
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ? QFileDevice::NoError
                                                                     : errorOf(m_file, QFileDevice::OpenError);
}

QFileDevice::FileError ReplacementFile::sync()
{
    return ::_commit(m_file.handle()) == 0 ? QFileDevice::NoError : QFileDevice::WriteError;
}

QFileDevice::FileError ReplacementFile::close()
{
    m_file.close();
    return m_file.error();
}

// MoveFileEx with MOVEFILE_REPLACE_EXISTING, as the standard library does it there.
QFileDevice::FileError ReplacementFile::putInPlace()
{
    if (m_inPlace)
        return QFileDevice::NoError;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(m_temporaryName.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    if (error)
        return QFileDevice::RenameError;
    m_placed = true;
    return QFileDevice::NoError;
}

// The folder's names reach the disk with the rename there.
QFileDevice::FileError ReplacementFile::syncFolder()
{
    return QFileDevice::NoError;
}

bool ReplacementFile::takeBack()
{
    return false;
}

void ReplacementFile::startWriting(qint64, qint64) {}

void ReplacementFile::finish()
{
    m_temporaryName.clear();
}

#endif
