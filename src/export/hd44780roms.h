#pragma once

#include <array>
#include <cstddef>

// What the character ROMs of an HD44780-compatible display controller show for each code: the
// Unicode character nearest to the glyph, or 0 where the ROM holds none (0x00 to 0x0F are the
// user's own characters). From the tables "Correspondence between Character Codes and Character
// Patterns" of the Hitachi HD44780U (LCD-II) data sheet, ROM codes A00 and A02.
namespace Hd44780Roms {

using Table = std::array<char16_t, 256>;

// The Japanese standard font: ASCII with ¥ for "\" and arrows for "~" and DEL, half-width
// katakana, Greek letters, umlauts and a few signs above E0h.
extern const Table a00;
// The European font: ASCII with a house for DEL, symbols below 20h, Cyrillic and Greek from 80h,
// the Latin-1 letters from C0h.
extern const Table a02;

} // namespace Hd44780Roms
