#pragma once

#include "menufile.h"
#include "outcome.h"
#include "recoveryfile.h"
#include "recoveryslot.h"

#include <optional>

class EditorState;

// The files the editor works on, for its state: the menu file, the assembler file beside it
// and the recovery file. The formats know trees and paths; here the state learns what was
// read or written, so that "speichern" can tell a menu file that changed behind its back.

// "laden": replaces the tree by the menu file. A missing file gives an empty tree and an
// empty field and keeps the last key; a refused file changes nothing.
Outcome loadMenuFile(EditorState &state);
// "speichern" once the command has stored the field: writes the whole tree to the menu file
// atomically (writeMenuFile).
Outcome saveMenuFile(EditorState &state, qint64 byteLimit = menuFileByteLimit);
// "export" once the command has stored the field: writes the assembler file beside the menu
// file atomically.
Outcome exportAsm(EditorState &state);

// The menu file as "speichern" would find it, when it is not what the editor last read or
// wrote there (unseenMenuFile).
std::optional<UnseenMenuFile> unseenMenuFile(const EditorState &state);

// The recovery file of the editor's menu file, at path (without one, the first recovery file
// of the menu file): its writing with the field's text counted as stored, and its removal.
Outcome writeRecoveryFile(const EditorState &state, const QString &path = QString());
void removeRecoveryFile(const QString &path);
// The start-up's restore of tree and last key from the recovery file slot holds. Its message
// is the start-up's one message about the recovery files: what was restored or set aside,
// that another running editor has the menu file open, where work of other windows lies and
// how to bring it back, and any name that was left alone.
RecoveryFile::Found restoreRecoveryFile(EditorState &state, const RecoverySlot &slot);
