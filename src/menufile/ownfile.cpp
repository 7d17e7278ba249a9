#include "ownfile.h"

#include "filefailure.h"
#include "textfilereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace OwnFile {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Outcome refused(const QString &path, const QString &cause)
{
    return Outcome::failure(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(shown(path), cause));
}

#ifdef Q_OS_UNIX

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// What a status that is not the user's own regular file shows; empty for one that is.
QString foreignKind(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("eine symbolische Verknüpfung");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("eine benannte Pipe (FIFO)");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("ein Gerät");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("ein Ordner");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("ein Socket");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("keine gewöhnliche Datei");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("eine Datei eines anderen Benutzers");
    return QString();
}

// Closes the descriptor however the reading ends.
class Descriptor
{
public:
    explicit Descriptor(int handle) : m_handle(handle) {}
    ~Descriptor()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int handle() const { return m_handle; }

private:
    int m_handle;
};

Outcome readOwn(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    struct stat named = {};
    if (::lstat(nativePath(path).constData(), &named) != 0)
        return Outcome::failure(QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(shown(path)));
    if (const QString what = foreignKind(named); !what.isEmpty())
        return Outcome::failure(foreignMessage(path, what));
    // Between the look and the open something else may have taken the name: the open follows
    // no link and waits for no writer, and what it opened must be what was looked at.
    const Descriptor file(::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.handle() < 0) {
        if (errno == ELOOP)
            return Outcome::failure(foreignMessage(path, QStringLiteral("eine symbolische Verknüpfung")));
        return refused(path, QString::fromLocal8Bit(::strerror(errno)) + u'.');
    }
    struct stat opened = {};
    if (::fstat(file.handle(), &opened) != 0)
        return refused(path, QString::fromLocal8Bit(::strerror(errno)) + u'.');
    if (const QString what = foreignKind(opened); !what.isEmpty())
        return Outcome::failure(foreignMessage(path, what));
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return refused(path, QStringLiteral("Sie wurde beim Öffnen ausgetauscht."));
    if (opened.st_size > maxBytes)
        return refused(path, QStringLiteral("Sie ist größer als %1.").arg(FileFailure::byteBound(maxBytes)));

    QByteArray read(qsizetype(opened.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < read.size()) {
        const ssize_t n = ::read(file.handle(), read.data() + filled, size_t(read.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refused(path, QString::fromLocal8Bit(::strerror(errno)) + u'.');
        if (n == 0)
            break;
        filled += n;
    }
    // A file that shrank while it was read holds less; one that grew is read as it was looked at.
    read.truncate(filled);
    bytes = std::move(read);
    return Outcome::success();
}

#endif

} // namespace

QString foreignMessage(const QString &path, const QString &what)
{
    return QStringLiteral("Unter dem Namen „%1“ liegt %2 statt einer Datei des Benutzers; der Editor lässt sie, wie "
                          "sie ist.")
        .arg(shown(path), what);
}

Found look(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    if (::lstat(nativePath(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Found{} : Found{Found::Foreign, QStringLiteral("nichts Lesbares")};
    if (const QString what = foreignKind(status); !what.isEmpty())
        return {Found::Foreign, what};
    return {Found::Own, QString()};
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return {Found::Foreign, QStringLiteral("eine symbolische Verknüpfung")};
    if (!info.exists())
        return {};
    if (info.isDir())
        return {Found::Foreign, QStringLiteral("ein Ordner")};
    if (!info.isFile())
        return {Found::Foreign, QStringLiteral("keine gewöhnliche Datei")};
    return {Found::Own, QString()};
#endif
}

Outcome read(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    return refusedWhenOutOfMemory([&] { return readOwn(path, maxBytes, bytes); });
#else
    if (const Found found = look(path); found.kind == Found::Foreign)
        return Outcome::failure(foreignMessage(path, found.what));
    return readWholeFile(path, maxBytes, bytes);
#endif
}

bool makePrivateFolder(const QString &path)
{
    const QFile::Permissions userAlone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFileInfo folder(path);
    if (!folder.exists()) {
        QDir().mkpath(folder.absolutePath());
        QDir().mkdir(path, userAlone);
    }
#ifdef Q_OS_UNIX
    // One made before it was closed to others, or by hand, is closed now; one that is a link
    // or not the user's is left as it is.
    struct stat status = {};
    if (::lstat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) != 0)
        ::chmod(nativePath(path).constData(), status.st_mode & 0700);
#endif
    return QFileInfo(path).isDir();
}

} // namespace OwnFile
