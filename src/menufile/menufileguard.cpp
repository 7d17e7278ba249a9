#include "menufile.h"

#include "menutree.h"
#include "textfilereader.h"

#include <QFileInfo>

std::optional<UnseenMenuFile> unseenMenuFile(const QString &path, const std::optional<FileStamp> &seen)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    // The same size and time say that it is the file the editor last read or wrote; only
    // another time or size costs reading the file, whose bytes tell whether it changed or was
    // merely touched.
    if (seen && seen->exists && info.size() == seen->size && info.lastModified() == seen->modified)
        return std::nullopt;
    QByteArray bytes;
    const Outcome read = readWholeFile(path, menuFileByteLimit, bytes);
    if (read && seen && seen->holds(bytes))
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
