#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QByteArrayView>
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

// The folder of the recovery files, in the user's data folder.
QString folder();
// Where the first recovery file of the menu file at menuFile lives: in folder(), under a name
// made from the menu file's name and a hash of its full path. A second editor on the same
// menu file keeps its own (RecoverySlot).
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
// Reads the bytes into scratch, which must be empty, and the menu file they name into
// menuFile; refused with the line at fault. What it takes beside the bytes grows with the
// nodes it reads, never with the lines it refuses.
Outcome decode(QByteArrayView bytes, MenuTree &scratch, QString &lastKey, QString &menuFile);

// Writes the recovery file at path atomically; something there that is not the user's own
// regular file is left alone, and the write refused. Without a path, the first recovery file
// of contents' menu file.
Outcome write(const Contents &contents, const QString &path = QString());
// Removes the recovery file at path when it is the user's own regular file.
void remove(const QString &path);

// What the start-up found.
struct Found
{
    enum Kind { None, Recovered, SetAside, Kept } kind = None;
    QString message; // one line for the user; empty for None
};
// Replaces tree and lastKey by those of the recovery file at path, when there is one and it
// names menuFile. One that cannot be read, or belongs to another menu file, is set aside
// under a name of its own, never deleted, and tree and lastKey stay; where it cannot be moved,
// or the name holds something that is not the user's own regular file, it is Kept, and must
// not be written over.
Found restore(const QString &path, const QString &menuFile, MenuTree &tree, QString &lastKey);

// The name a recovery file that cannot be read is set aside under.
QString setAsidePath(const QString &path);

} // namespace RecoveryFile
