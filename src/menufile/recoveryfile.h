#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>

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

// What the recovery file keeps of the editor: its tree, the menu file it belongs to, the last
// key issued, and the function text in the field, which counts as stored into fieldNode, the
// node it was typed for.
struct Contents
{
    const MenuTree &tree;
    QString menuFile;
    QString lastKey;
    const MenuNode *fieldNode = nullptr;
    QString fieldText;
};

// The file's bytes.
QByteArray encode(const Contents &contents);
// Reads the bytes into scratch, which must be empty; refused with the line at fault.
Outcome decode(const QByteArray &bytes, MenuTree &scratch, QString &lastKey);

// Writes the recovery file of contents' menu file atomically.
Outcome write(const Contents &contents);
// Removes the recovery file of menuFile, when there is one.
void remove(const QString &menuFile);

// What the start-up found.
struct Found
{
    enum Kind { None, Recovered, SetAside, Kept } kind = None;
    QString message; // one line for the user; empty for None
};
// Replaces tree and lastKey by those of the recovery file of menuFile, when there is one.
// One that cannot be read is set aside under a name of its own, never deleted, and tree and
// lastKey stay; where it cannot be moved it is Kept, and must not be written over.
Found restore(const QString &menuFile, MenuTree &tree, QString &lastKey);

// The name a recovery file that cannot be read is set aside under.
QString setAsidePath(const QString &path);

} // namespace RecoveryFile
