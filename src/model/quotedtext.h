#pragma once

#include <QString>
#include <QStringView>

// User text inside a message. A message names the entry or line at fault, but a line of a
// hostile file may be a hundred megabytes long or hold control characters that cut a
// terminal line short: the text is shown with every line break as "↵", every other control
// character as its picture (␀, ␛, ␡), and cut to a few dozen characters with "…".
namespace QuotedText {

constexpr qsizetype maxShownCharacters = 40;

// The text as a message shows it, without quotes.
QString shown(QStringView text, qsizetype maxCharacters = maxShownCharacters);
// The same put behind out, where the maxCharacters count from out's end: names built of many
// shown texts go into one string.
void appendShown(QString &out, QStringView text, qsizetype maxCharacters = maxShownCharacters);
// The shown text between „ and “.
QString quoted(QStringView text);

} // namespace QuotedText
