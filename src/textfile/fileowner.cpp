#include "fileowner.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

void giveOwnerAndMode(QFileDevice &file, const QString &oldPath)
{
#ifdef Q_OS_UNIX
    struct stat old = {};
    if (::stat(QFile::encodeName(oldPath).constData(), &old) != 0)
        return;
    const int handle = file.handle();
    if (handle < 0)
        return;
    // The owner first: changing it clears the set-user-ID and set-group-ID bits. Either may be
    // refused to a user who is not root; the file then stays his, with the old permissions.
    if (::fchown(handle, old.st_uid, old.st_gid) != 0)
        (void)::fchown(handle, uid_t(-1), old.st_gid);
    (void)::fchmod(handle, old.st_mode & 07777);
#else
    file.setPermissions(QFileInfo(oldPath).permissions());
#endif
}
