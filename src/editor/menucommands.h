#pragma once

#include "model/outcome.h"

class EditorState;

// The commands of the tree's popup menu, by the index of their item. They act on the
// selected node and never touch the current node or the "Funktion :" field; only load,
// save and export can fail, and only they give a failure back.
namespace MenuCommands {

enum Index : int {
    Insert = 1,      // "einfügen"
    Append = 2,      // "anhängen", hidden, does nothing
    Delete = 3,      // "löschen"
    Indent = 11,     // "einrücken"
    Outdent = 12,    // "ausrücken"
    Load = 21,       // "laden"
    Save = 22,       // "speichern"
    Export = 23,     // "export"
    ExpandAll = 31,  // "alles öffnen"
    CollapseAll = 32 // "alles schliessen"
};

// Runs the command of the item with this index; any other index does nothing.
Outcome run(EditorState &state, int index);

void insert(EditorState &state);
void deleteSelected(EditorState &state);
void indent(EditorState &state);
void outdent(EditorState &state);
void setExpandedFromSelected(EditorState &state, bool expanded);

} // namespace MenuCommands
