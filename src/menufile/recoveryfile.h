#pragma once

#include "model/outcome.h"

#include <QByteArray>
#include <QString>

class EditorState;
class MenuNode;
class MenuTree;

// The recovery file: the menu as the editor holds it while it has unsaved changes, in the
// user's data folder, one for each menu file. It keeps what the menu file cannot: node keys,
// the last key issued, the expanded state, and any character. UTF-8 with CR LF line ends:
//
//     Menüeditor-Wiederherstellung 1
//     Menüdatei: <the menu file's full path>
//     Letzter Schlüssel: <the last key issued>
//     <level> TAB <+ expanded, - not> TAB <key> TAB <node text> TAB <node tag>   (pre-order)
//     Ende: <number of nodes>
//
// Backslash, tab, CR and LF in a text are written as \\, \t, \r and \n.
namespace RecoveryFile {

// Where the recovery file of the menu file at menuFile lives: the user's data folder, under a
// name made from the menu file's name and a hash of its full path.
QString pathFor(const QString &menuFile);

// The file's bytes for the editor's tree; the function text in the field counts as stored
// into the node it was typed for.
QByteArray encode(const EditorState &state);
// Reads the bytes into scratch, which must be empty; refused with the line at fault.
Outcome decode(const QByteArray &bytes, MenuTree &scratch, QString &lastKey);

// Writes the recovery file of the editor's menu file atomically.
Outcome write(const EditorState &state);
// Removes it, when there is one.
void remove(const EditorState &state);

// What the start-up found.
struct Found
{
    enum Kind { None, Recovered, SetAside, Kept } kind = None;
    QString message; // one line for the user; empty for None
};
// Replaces the start-up tree by the recovery file of the editor's menu file, when there is
// one. One that cannot be read is set aside under a name of its own, never deleted, and the
// start-up tree stays; where it cannot be moved it is Kept, and must not be written over.
Found restore(EditorState &state);

// The name a recovery file that cannot be read is set aside under.
QString setAsidePath(const QString &path);

} // namespace RecoveryFile
