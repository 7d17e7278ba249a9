#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The character set of the device's display: Windows-1252, as the menu file holds its texts
// (the export writes their bytes as they are), or the character ROM A00 or A02 of an
// HD44780-compatible controller, for which the export writes each character as the code the
// display shows it with.
enum class DisplayCharset { Windows1252, Hd44780A00, Hd44780A02 };

namespace DisplayCharsets {

const std::vector<DisplayCharset> &all();
// "1252", "a00", "a02": for menu2asm --zeichensatz and the settings.
QString name(DisplayCharset charset);
std::optional<DisplayCharset> fromName(QStringView name);
// "Windows-1252", "HD44780 A00", "HD44780 A02".
QString label(DisplayCharset charset);

// What the display shows for a byte; a space where its ROM holds no character.
QChar shown(DisplayCharset charset, quint8 code);
QString shownText(DisplayCharset charset, QByteArrayView bytes);

// The code a display shows a character with, and whether it shows that character itself or
// another one in its place (ß as β on A00); -1 when it has none. On Windows-1252, the byte.
struct Code
{
    int code = -1;
    bool exact = true;
};
Code codeOf(DisplayCharset charset, QChar character);

// A display text written for a ROM: each character inside its quoted texts as the display's
// code, those that are printable ASCII of the same look staying quoted ('Gr', 0EFh, 'e'); byte
// values and other operands stay as written. A character the display lacks stops it: missing
// names it and position says where, counted from 1.
struct Transcoded
{
    QString text;
    QChar missing;
    qsizetype position = 0;
    bool ok() const { return position == 0; }
};
Transcoded transcodeDisplayText(QStringView display, DisplayCharset charset);

// The refusal of a display text with a character the display lacks, for the entry named.
QString missingCharacterFault(const QString &entry, DisplayCharset charset, const Transcoded &transcoded);

} // namespace DisplayCharsets
