#include "hd44780roms.h"

// HD44780U data sheet, ROM code A00. Glyphs without a character of their own stand for the
// nearest one: E7h, EAh, F0h, F1h, F9h are g, j, p, q, y with descenders, F8h an x with a bar.
const Hd44780Roms::Table Hd44780Roms::a00 = [] {
    Table table{};
    for (char16_t code = 0x20; code < 0x7E; ++code)
        table[code] = code;
    table[0x5C] = u'¥';
    table[0x7E] = u'→';
    table[0x7F] = u'←';
    // Half-width katakana from "｡" to "ﾞ"; DFh, their semi-voiced mark, is the display's
    // degree sign.
    for (char16_t code = 0xA1; code < 0xDF; ++code)
        table[code] = char16_t(0xFF61 + (code - 0xA1));
    table[0xDF] = u'°';
    const char16_t high[32] = {u'α', u'ä', u'β', u'ε', u'μ',  u'σ',  u'ρ',  u'ɡ', u'√', u'⁻', u'ȷ',
                               u'ˣ', u'¢', u'£', u'ñ', u'ö',  u'p',  u'q',  u'θ', u'∞', u'Ω', u'ü',
                               u'Σ', u'π', u'x', u'y', u'千', u'万', u'円', u'÷', 0,    u'█'};
    for (int i = 0; i < 32; ++i)
        table[std::size_t(0xE0 + i)] = high[i];
    return table;
}();
