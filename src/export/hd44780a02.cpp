#include "hd44780roms.h"

// HD44780U data sheet, ROM code A02. 98h, a bell, stands as "⍾". 90h to 9Fh are the Greek row of
// code page 437 with four of its places given to notes, the bell and a heart, so 99h is its capital
// Θ; AFh is the opening single quote, drawn as either half of the “ at 12h.
const Hd44780Roms::Table Hd44780Roms::a02 = [] {
    Table table{};
    const char16_t symbols[16] = {u'▶', u'◀', u'“', u'”', u'⏫', u'⏬', u'●', u'↵',
                                  u'↑', u'↓', u'→', u'←', u'≤', u'≥', u'▲', u'▼'};
    for (int i = 0; i < 16; ++i)
        table[std::size_t(0x10 + i)] = symbols[i];
    for (char16_t code = 0x20; code < 0x7F; ++code)
        table[code] = code;
    table[0x7F] = u'⌂';
    const char16_t cyrillicAndGreek[32] = {u'Б', u'Д', u'Ж', u'З', u'И', u'Й', u'Л', u'П', u'У', u'Ц', u'Ч',
                                           u'Ш', u'Щ', u'Ъ', u'Ы', u'Э', u'α', u'♪', u'Γ', u'π', u'Σ', u'σ',
                                           u'♬', u'τ', u'⍾', u'Θ', u'Ω', u'δ', u'∞', u'♥', u'ε', u'∩'};
    for (int i = 0; i < 32; ++i)
        table[std::size_t(0x80 + i)] = cyrillicAndGreek[i];
    const char16_t signs[32] = {u'‖', u'¡', u'¢', u'£', u'¤', u'¥', u'¦', u'§', u'ƒ', u'©', u'ª',
                                u'«', u'Ю', u'Я', u'®', u'‘', u'°', u'±', u'²', u'³', u'₧', u'µ',
                                u'¶', u'·', u'ω', u'¹', u'º', u'»', u'¼', u'½', u'¾', u'¿'};
    for (int i = 0; i < 32; ++i)
        table[std::size_t(0xA0 + i)] = signs[i];
    // The Latin-1 letters, with Φ in the place of Ø.
    for (char16_t code = 0xC0; code <= 0xFF; ++code)
        table[code] = code;
    table[0xD8] = u'Φ';
    return table;
}();
