#include "quotedtext.h"

#include <algorithm>

namespace {

constexpr char16_t lineBreakSign = u'↵';
constexpr char16_t ellipsis = u'…';
// The Unicode block "Control Pictures" holds one picture for each of 00h to 1Fh, then 7Fh.
constexpr char16_t firstControlPicture = 0x2400;
constexpr char16_t deletePicture = 0x2421;

bool isShownAsPicture(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7F;
}

// Neither a line break nor another control character nor half of a surrogate pair.
bool isShownAsItIs(char16_t c)
{
    return c >= 0x20 ? c != 0x7F && !QChar::isSurrogate(c) : c == u'\t';
}

} // namespace

namespace QuotedText {

void appendShown(QString &out, QStringView text, qsizetype maxCharacters)
{
    const qsizetype start = out.size();
    // A string that others' texts follow grows as appending grows it, not to the size of each.
    if (start == 0)
        out.reserve(qMin(text.size(), maxCharacters) + 1);
    qsizetype i = 0;
    while (i < text.size()) {
        if ((out.size() - start) >= maxCharacters) {
            out.append(ellipsis);
            break;
        }
        // Characters shown as they are go in as one piece, as far as the limit lets them: the
        // messages of a check name hundreds of thousands of entries by their texts.
        const qsizetype room = std::min(text.size() - i, maxCharacters - (out.size() - start));
        qsizetype plain = 0;
        while (plain < room && isShownAsItIs(text[i + plain].unicode()))
            ++plain;
        if (plain > 0) {
            out.append(text.sliced(i, plain));
            i += plain;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            out.append(lineBreakSign);
            i += c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
            continue;
        }
        if (isShownAsPicture(c)) {
            out.append(QChar(c == 0x7F ? deletePicture : char16_t(firstControlPicture + c)));
            ++i;
            continue;
        }
        // A surrogate pair stays whole.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        out.append(text.sliced(i, pair ? 2 : 1));
        i += pair ? 2 : 1;
    }
}

QString shown(QStringView text, qsizetype maxCharacters)
{
    QString result;
    appendShown(result, text, maxCharacters);
    return result;
}

QString quoted(QStringView text)
{
    return u'„' + shown(text) + u'“';
}

} // namespace QuotedText
