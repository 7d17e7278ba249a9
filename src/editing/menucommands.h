#pragma once

#include "outcome.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <span>

class EditorState;

// The commands of the tree's popup menu. The table of commands is the one place that says,
// for each, what the popup shows, the index and the id of its item, how the edit history takes
// it, what it does and what the view does after it; the window's popup, the history, the
// fuzzer and the tests read it, and the Xvfb scripts read the shown items from the program's
// --list-commands. The commands act on the selected node
// and never touch the current node or the "Funktion :" field, but for the store of the field
// before a file is written; only load, save and export can fail, and only they give a failure
// back.
namespace MenuCommands {

enum Index : int {
    Insert = 1,       // "einfügen"
    Append = 2,       // "anhängen", hidden, does nothing
    Delete = 3,       // "löschen"
    EntryAfter = 4,   // "neuer Eintrag danach"
    Indent = 11,      // "einrücken"
    Outdent = 12,     // "ausrücken"
    MoveUp = 13,      // "nach oben"
    MoveDown = 14,    // "nach unten"
    Load = 21,        // "laden"
    Save = 22,        // "speichern"
    Export = 23,      // "export"
    ExpandAll = 31,   // "alles öffnen"
    CollapseAll = 32, // "alles schliessen"
    Preview = 41,     // "Gerätevorschau": opens or closes the window's preview; nothing headless
    Cut = 51,         // "ausschneiden"
    Copy = 52,        // "kopieren"
    PasteAfter = 53,  // "danach einsetzen"
    PasteInto = 54,   // "als Kinder einsetzen"
    Duplicate = 55,   // "duplizieren"
    Undo = 61,        // "rückgängig"
    Redo = 62,        // "wiederholen"
    Find = 71,        // "suchen": opens the window's find bar; nothing headless
    Replace = 72,     // "ersetzen": the find bar with its replace row
};

// Where a command's key works.
enum class KeyScope {
    // While the tree has the focus: the "Funktion :" field and the in-place editor keep Del,
    // Ins and Alt with the arrows for their text.
    Tree,
    // Also while the "Funktion :" field or a field of the find bar has the focus: the command
    // acts on no node, and the function text just typed is what it stores or keeps.
    TreeAndField,
    // The window gives the key an action of its own.
    Window,
    // While the tree has the focus, as a key press of the tree rather than a shortcut: a
    // shortcut would take Return from a question over the window and from the open popup,
    // where it runs the item chosen.
    TreeKeyPress,
};

// How the edit history takes a command.
enum class Recorded {
    // Changes no content (the nodes' expanded state, or nothing): no step.
    No,
    // The command is one step.
    AsStep,
    // The function text typed last reaches the tree as a step of its own, then the command
    // writes a file, which changes no content.
    FieldFirst,
    // The command is the history's undo, or its redo; it has no handler, and nothing happens
    // without a history.
    Undoes,
    Redoes,
};

// What the window does once a command has run, besides showing the tree as it now stands.
enum class Afterwards {
    // The view stays where it is, even where the selection moved: the node selected after a
    // "löschen" may stand a whole expanded subtree away.
    Nothing,
    // The selected node stays in sight: its parents are open, and the view scrolls only when
    // the node left it.
    ShowSelected,
    // The selected node opens and its last child, the one the command added, comes into
    // sight; without a selection, the last top-level node does.
    ShowLastChild,
    // The selected node comes into sight and its renaming starts, as with F2.
    RenameSelected,
    // The find bar opens with the focus in its search field; with its replace row, or not.
    OpenFindBar,
    OpenReplaceBar,
};

struct Command
{
    // The item's number, in its object name "pmnuitvMenü(index)"; separators have one too.
    int index = 0;
    // A name that never changes once given, by which the fuzzer's seeds, the scripts and the
    // tests pick the command however the rows move; nullptr for a separator line.
    const char *id = nullptr;
    const char16_t *caption = nullptr; // nullptr for a separator line
    bool shown = true;                 // a hidden item keeps its place and its index
    Recorded recorded = Recorded::No;
    Outcome (*handler)(EditorState &) = nullptr; // nullptr where the item does nothing
    // A success makes the menu what the menu file holds.
    bool marksSaved = false;
    // In QKeySequence's portable text ("Ctrl+N"); the popup shows it beside the caption.
    const char *shortcut = nullptr;
    // A second key for the same command, which the popup does not show.
    const char *otherShortcut = nullptr;
    KeyScope keyScope = KeyScope::Tree;
    Afterwards afterwards = Afterwards::Nothing;

    bool isSeparator() const { return caption == nullptr; }
    QStringView text() const { return caption ? QStringView(caption) : QStringView(); }
};

// The popup's items, separators included, from top to bottom.
std::span<const Command> commands();
// The item with this index, or nullptr.
const Command *find(int index);
// The item with this id, or nullptr.
const Command *find(QLatin1StringView id);
// The shown items, top to bottom, one a line: id, caption and key in QKeySequence's portable
// text, separated by tabs. What --list-commands prints.
QString listing();

// Runs the command of the item with this index without a history: the field is stored first
// where the history would store it as a step of its own. Any other index does nothing.
Outcome run(EditorState &state, int index);

// "alles öffnen" (expanded) and "alles schliessen": the selected node and every node after it
// in pre-order.
void setExpandedFromSelected(EditorState &state, bool expanded);

} // namespace MenuCommands
