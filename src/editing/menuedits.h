#pragma once

#include "menuoutline.h"
#include "menutree.h"
#include "outcome.h"

class EditorState;
class EntryClipboard;

// The edits that arrange a menu: an entry after the selected one, up and down, moves and
// copies to any place, duplicate, cut, copy and paste. None of them touches the current node
// or the "Funktion :" field; each changes the tree as one edit, which the edit history records
// as one step when it runs it (EditHistory::run for a row of the table of commands,
// EditHistory::runEdit for the others).
//
// The handlers in the form of the table of commands act on the selected node; the others name
// their nodes. Keys of new nodes come from EditorState::issueFreeKey, as "einfügen" issues them.
namespace MenuEdits {

// "leer" as the next sibling of the selected node (at the end of the top level when nothing is
// selected), with the next key; the new node is selected.
Outcome insertAfterSelected(EditorState &state);
// The selected node swaps places with its previous or next sibling, with its subtree, key and
// tag, and stays selected; at the end of its list nothing changes.
Outcome moveSelectedUp(EditorState &state);
Outcome moveSelectedDown(EditorState &state);
// A copy of the selected subtree with fresh keys right after it; the copy is selected.
Outcome duplicateSelected(EditorState &state);
// The selected subtree to the state's clipboard; changes no content. Nothing selected: nothing.
Outcome copySelected(EditorState &state);
// Copy, then the selected node is deleted as "löschen" deletes it: one edit.
Outcome cutSelected(EditorState &state);
// The clipboard's entries with fresh keys: as the next siblings of the selected node, or as
// its last children (at the end of the top level when nothing is selected); the first of them
// is selected. A clipboard whose entries cannot be stored is refused with the message of
// MenuClip, and nothing is pasted; an empty one pastes nothing.
Outcome pasteAfterSelected(EditorState &state);
Outcome pasteIntoSelected(EditorState &state);

// The clipboard's entries: its private form where it has one, else its plain text.
Outcome readClipboard(const EntryClipboard &clipboard, MenuOutline &outline);
// Puts the subtrees of count siblings from first on, in both forms, on the clipboard.
void copyToClipboard(EntryClipboard &clipboard, const MenuNode *first, int count = 1);

// A drop: the node with its subtree, key and tag moved to place relative to target (nullptr
// with LastChild: the end of the top level), and selected. Refused (false, nothing changed)
// onto the node itself or into its own subtree, as MenuTree::move refuses it.
bool moveNode(EditorState &state, MenuNode *node, MenuNode *target, MenuTree::Place place);
// A drop with Ctrl, or from another window: the entries with fresh keys at place relative to
// target, the first of them selected. Returns the first new node, nullptr when nothing was
// added (an empty outline, Before or After without a target).
MenuNode *insertEntries(EditorState &state, const MenuOutline &outline, MenuNode *target, MenuTree::Place place);
// A copy of the node's subtree with fresh keys at place relative to target, selected; the
// target may lie in the copied subtree.
MenuNode *copyNode(EditorState &state, const MenuNode *node, MenuNode *target, MenuTree::Place place);

} // namespace MenuEdits
