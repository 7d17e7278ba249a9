#include "menufile.h"

#include "menutree.h"
#include "textfilereader.h"

#include <QFileInfo>

std::optional<UnseenMenuFile> unseenMenuFile(const QString &path, const std::optional<FileStamp> &seen)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    // An identity that is still the one stamped says that the file is the one the editor last
    // read or wrote, without reading it. Any other one, even of a file whose size and time were
    // set back, costs reading the file, whose bytes tell whether it changed or was merely
    // touched or copied.
    if (seen && seen->isUntouched(fileIdentity(path)))
        return std::nullopt;
    QByteArray bytes;
    FileStamp now;
    const Outcome read = readWholeFile(path, menuFileByteLimit, bytes, &now);
    if (read && seen && seen->holdsTheSameAs(now))
        return std::nullopt;
    UnseenMenuFile unseen{seen.has_value(), -1, info.lastModified()};
    if (read) {
        MenuTree scratch;
        QString lastKey;
        if (decodeMenuFile(bytes, scratch, lastKey))
            unseen.entryCount = scratch.nodeCount();
    }
    return unseen;
}
