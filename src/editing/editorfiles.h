#pragma once

#include "menufile.h"
#include "outcome.h"
#include "recoveryfile.h"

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

// The recovery file of the editor's menu file: its writing with the field's text counted as
// stored, its removal, and the start-up's restore of tree and last key from it.
Outcome writeRecoveryFile(const EditorState &state);
void removeRecoveryFile(const EditorState &state);
RecoveryFile::Found restoreRecoveryFile(EditorState &state);
