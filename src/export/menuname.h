#pragma once

#include <QString>
#include <QStringView>

class MenuNode;

// The part of a node text before its last " :" reaches the device; the rest annotates the
// entry in the editor only.
QStringView displayText(const QString &text);

// An entry named in a message by its path of display texts from the top level down,
// quoted: „Start > Einstellungen > Kontrast“. A deep path keeps its nearest levels.
QString entryName(const MenuNode *node);

// The menu that first opens, named for a message after the word "Das" or "dem":
// "Hauptmenü" for the top level, else "Menü" and the path of the submenu node that opens
// it, „Start > Einstellungen“.
QString menuName(const MenuNode *first);
