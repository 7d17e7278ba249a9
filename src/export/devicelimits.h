#pragma once

#include <QtGlobal>

// The device's limits, each a byte or a word of its tables: the entries of a menu, the bytes of
// its texts with their closing 00h, and the menu numbers (16-bit signed, with the next free
// number fitting as well). Every rule about them is asked here.
inline constexpr qsizetype maxMenuEntries = 255;
inline constexpr qsizetype maxMenuTextBytes = 255;
inline constexpr int maxMenuNumber = 32766;

inline constexpr bool hasTooManyEntries(qsizetype entries)
{
    return entries > maxMenuEntries;
}

// Whether submenus submenu nodes get more menu numbers than there are.
inline constexpr bool hasTooManySubmenus(qsizetype submenus)
{
    return submenus > maxMenuNumber;
}

inline constexpr bool isTextTooLong(qsizetype textBytes)
{
    return textBytes > maxMenuTextBytes;
}

// Whether the device opens a menu for the word of a command: any word not above the number of
// menus, the main menu counted.
inline constexpr bool opensMenuWord(quint16 word, int menuCount)
{
    return word <= menuCount;
}
