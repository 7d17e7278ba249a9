#include "menufile.h"

#include "model/editorstate.h"
#include "model/menutree.h"
#include "textfile/textfilereader.h"

#include <QFileInfo>

std::optional<UnseenMenuFile> unseenMenuFile(const EditorState &state)
{
    const QFileInfo info(state.menuFile());
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    const std::optional<FileStamp> &seen = state.menuFileSeen();
    QByteArray bytes;
    const Outcome read = readWholeFile(state.menuFile(), menuFileByteLimit, bytes);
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
