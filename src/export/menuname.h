#pragma once

#include <QString>
#include <QStringView>

class MenuNode;

// The part of a node text before its last " :" reaches the device; the rest annotates the
// entry in the editor only.
QStringView displayText(const QString &text);

// An entry named in a message by its path of display texts from the top level down,
// quoted: „Start > Einstellungen > Kontrast“. A deep path keeps its nearest levels. Where a
// level's text is empty or a sibling's the same, the path could be another entry's too, and
// the outline number comes first: 1.2 „Start > “.
QString entryName(const MenuNode *node);

// The rule of such a path, for whatever holds the levels (the tree, or tables read back): each
// level cut short, the whole cut before a level that would make it too long, behind "… > ".
namespace EntryPath {

// One level of a path: its display text as a message shows it.
QString level(QStringView displayText);
// The same put behind text.
void appendLevelText(QString &text, QStringView displayText);
// Puts level, the one above the levels in path, in front of them; false, with "… > " in
// front instead, when the path would grow too long: then no level above it counts.
bool prependLevel(QString &path, QStringView level);
// Puts level, an entry of the menu that path names, behind it; false, with path unchanged,
// when path is cut or would grow too long.
bool appendLevel(QString &path, QStringView level);

} // namespace EntryPath

// The menu that first opens, named for a message after the word "Das" or "dem":
// "Hauptmenü" for the top level, else "Menü" and the path of the submenu node that opens
// it, „Start > Einstellungen“.
QString menuName(const MenuNode *first);
