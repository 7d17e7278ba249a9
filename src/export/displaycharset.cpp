#include "displaycharset.h"

#include "asmoperand.h"
#include "hd44780roms.h"
#include "hexformat.h"
#include "windows1252.h"

#include <QHash>

namespace {

const Hd44780Roms::Table *romOf(DisplayCharset charset)
{
    switch (charset) {
    case DisplayCharset::Hd44780A00:
        return &Hd44780Roms::a00;
    case DisplayCharset::Hd44780A02:
        return &Hd44780Roms::a02;
    case DisplayCharset::Windows1252:
        break;
    }
    return nullptr;
}

// Each character a ROM shows, at its lowest code, so that ASCII keeps its own; then the
// characters it shows as another one.
struct Inverse
{
    QHash<char16_t, quint8> exact;
    QHash<char16_t, quint8> instead;
};

Inverse inverseOf(const Hd44780Roms::Table &table, std::initializer_list<std::pair<char16_t, char16_t>> instead)
{
    Inverse inverse;
    for (int code = 0xFF; code >= 0x10; --code) {
        if (table[size_t(code)] != 0)
            inverse.exact.insert(table[size_t(code)], quint8(code));
    }
    for (const auto &[character, shownAs] : instead)
        inverse.instead.insert(character, inverse.exact.value(shownAs));
    return inverse;
}

const Inverse &inverse(DisplayCharset charset)
{
    // ß shows as β, the micro sign as μ.
    static const Inverse a00 = inverseOf(Hd44780Roms::a00, {{u'ß', u'β'}, {u'µ', u'μ'}});
    static const Inverse a02 = inverseOf(Hd44780Roms::a02, {{u'μ', u'µ'}});
    return charset == DisplayCharset::Hd44780A00 ? a00 : a02;
}

bool staysQuoted(QChar character, int code)
{
    return code == character.unicode() && code >= 0x20 && code < 0x7F && character != u'\'' && character != u'"';
}

} // namespace

namespace DisplayCharsets {

const std::vector<DisplayCharset> &all()
{
    static const std::vector<DisplayCharset> charsets{DisplayCharset::Windows1252, DisplayCharset::Hd44780A00,
                                                      DisplayCharset::Hd44780A02};
    return charsets;
}

QString name(DisplayCharset charset)
{
    switch (charset) {
    case DisplayCharset::Hd44780A00:
        return QStringLiteral("a00");
    case DisplayCharset::Hd44780A02:
        return QStringLiteral("a02");
    case DisplayCharset::Windows1252:
        break;
    }
    return QStringLiteral("1252");
}

std::optional<DisplayCharset> fromName(QStringView name)
{
    for (const DisplayCharset charset : all()) {
        if (name.compare(DisplayCharsets::name(charset), Qt::CaseInsensitive) == 0)
            return charset;
    }
    return std::nullopt;
}

QString label(DisplayCharset charset)
{
    switch (charset) {
    case DisplayCharset::Hd44780A00:
        return QStringLiteral("HD44780 A00");
    case DisplayCharset::Hd44780A02:
        return QStringLiteral("HD44780 A02");
    case DisplayCharset::Windows1252:
        break;
    }
    return QStringLiteral("Windows-1252");
}

QChar shown(DisplayCharset charset, quint8 code)
{
    const Hd44780Roms::Table *rom = romOf(charset);
    if (!rom)
        return Windows1252::decode(QByteArrayView(reinterpret_cast<const char *>(&code), 1)).front();
    const char16_t character = (*rom)[code];
    return character ? QChar(character) : QChar(u' ');
}

QString shownText(DisplayCharset charset, QByteArrayView bytes)
{
    if (!romOf(charset))
        return Windows1252::decode(bytes);
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text += shown(charset, quint8(byte));
    return text;
}

Code codeOf(DisplayCharset charset, QChar character)
{
    if (!romOf(charset)) {
        // The encoder writes a character without a byte as "?".
        const QByteArray byte = Windows1252::encode(QStringView(&character, 1));
        const bool held = byte.size() == 1 && Windows1252::decode(byte) == QStringView(&character, 1);
        return held ? Code{quint8(byte.front()), true} : Code{};
    }
    const Inverse &codes = inverse(charset);
    if (const auto exact = codes.exact.constFind(character.unicode()); exact != codes.exact.constEnd())
        return {*exact, true};
    if (const auto instead = codes.instead.constFind(character.unicode()); instead != codes.instead.constEnd())
        return {*instead, false};
    return {};
}

Transcoded transcodeDisplayText(QStringView display, DisplayCharset charset)
{
    Transcoded result;
    if (!romOf(charset)) {
        result.text = display.toString();
        return result;
    }
    QString element;
    element.reserve(display.size() + 2);
    element += u'\'';
    element += display;
    element += u'\'';
    const OperandList list = splitOperands(element);
    // No list of operands: the export refuses the text as it stands.
    if (list.unclosedQuote >= 0 || list.commentStart >= 0) {
        result.text = display.toString();
        return result;
    }
    QStringList operands;
    QString quoted;
    const auto endQuoted = [&] {
        if (!quoted.isEmpty())
            operands.append(u'\'' + std::exchange(quoted, QString()) + u'\'');
    };
    for (const OperandList::Operand &operand : list.operands) {
        const QStringView text = operand.text.trimmed();
        const QChar quote = text.isEmpty() ? QChar() : text.front();
        const bool plainQuoted = text.size() >= 2 && (quote == u'\'' || quote == u'"') && text.back() == quote;
        if (!plainQuoted) {
            endQuoted();
            operands.append(text.toString());
            continue;
        }
        const qsizetype start = operand.position + (text.data() - operand.text.data()) + 1;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            const QChar character = text[i];
            const Code code = codeOf(charset, character);
            if (code.code < 0) {
                result.missing = character;
                result.position = start + i - 1;
                return result;
            }
            if (staysQuoted(character, code.code)) {
                quoted += character;
            } else {
                endQuoted();
                // A leading 0 where the digits start with a letter, which assemblers read as a name.
                const QString digits = formatHex(code.code, QStringLiteral("B"));
                operands.append((digits.front().isLetter() ? QStringLiteral("0") : QString()) + digits + u'h');
            }
        }
        endQuoted();
    }
    // The export puts the text between apostrophes: one that starts or ends with a code opens
    // or closes an empty quote.
    QString joined = operands.join(QStringLiteral(", "));
    if (!joined.startsWith(u'\''))
        joined.prepend(QStringLiteral("'', "));
    if (!joined.endsWith(u'\''))
        joined.append(QStringLiteral(", ''"));
    result.text = joined.mid(1, joined.size() - 2);
    return result;
}

QString missingCharacterFault(const QString &entry, DisplayCharset charset, const Transcoded &transcoded)
{
    return QStringLiteral("Der Text des Eintrags %1 enthält bei Zeichen %2 „%3“, das die Anzeige %4 nicht hat.")
        .arg(entry)
        .arg(transcoded.position)
        .arg(transcoded.missing)
        .arg(label(charset));
}

} // namespace DisplayCharsets
