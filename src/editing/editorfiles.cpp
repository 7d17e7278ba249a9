/*
 * Moves menus between the disk and an EditorState: each function takes path and tree from the
 * state and hands them to the format code. Loading and saving then leave a FileStamp in the state,
 * which unseenMenuFile passes on when the file on disk is checked later.
 */
#include "editorfiles.h"

#include "asmexport.h"
#include "editorstate.h"

#include <QFile>

namespace {

// What the recovery file keeps of the state.
RecoveryFile::Contents recoveryContents(const EditorState &state)
{
    return {state.tree(), state.menuFile(), state.lastKey(), state.currentNode(), state.functionText()};
}

} // namespace

Outcome loadMenuFile(EditorState &state)
{
    if (!QFile::exists(state.menuFile())) {
        state.setFunctionText(QString());
        state.tree().clear();
        state.setMenuFileSeen(FileStamp::missing());
        return Outcome::success();
    }
    // The file is read into a separate tree, so a refusal returns before field, tree, key or stamp
    // is touched.
    MenuTree scratch;
    QString lastKey;
    FileStamp read;
    if (Outcome outcome = readMenuFile(state.menuFile(), scratch, lastKey, &read); !outcome)
        return outcome;
    state.setFunctionText(QString());
    state.tree().takeNodesFrom(scratch);
    state.setLastKey(lastKey);
    state.setMenuFileSeen(read);
    return Outcome::success();
}

Outcome saveMenuFile(EditorState &state, qint64 byteLimit)
{
    FileStamp written;
    Outcome outcome = writeMenuFile(state.tree(), state.menuFile(), written, byteLimit);
    // A failed write keeps the former stamp.
    if (outcome)
        state.setMenuFileSeen(written);
    return outcome;
}

Outcome exportAsm(EditorState &state)
{
    return exportAsmFile(state.tree(), state.menuFile());
}

std::optional<UnseenMenuFile> unseenMenuFile(const EditorState &state)
{
    return unseenMenuFile(state.menuFile(), state.menuFileSeen());
}

Outcome writeRecoveryFile(const EditorState &state)
{
    return RecoveryFile::write(recoveryContents(state));
}

void removeRecoveryFile(const EditorState &state)
{
    RecoveryFile::remove(state.menuFile());
}

RecoveryFile::Found restoreRecoveryFile(EditorState &state)
{
    // Starts as the state's own key, so a restore that leaves it alone changes nothing.
    QString lastKey = state.lastKey();
    RecoveryFile::Found found = RecoveryFile::restore(state.menuFile(), state.tree(), lastKey);
    state.setLastKey(lastKey);
    return found;
}
