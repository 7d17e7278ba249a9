#include "menufile.h"

#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/nodetag.h"
#include "model/quotedtext.h"
#include "textfile/filefailure.h"
#include "textfile/textfilewriter.h"
#include "textfile/utf8scan.h"
#include "textfile/windows1252.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The running outline number of the walk, kept as the bytes it is written as: it starts at
// "0"; a node one level deeper than the one before appends ".1", a node on the same level
// raises the last number, and a node further up first cuts the deeper numbers off. Its
// numbers are plain digits, so the raise is done on the digits where they stand.
class OutlineNumber
{
public:
    void moveTo(int level)
    {
        if (level > depth()) {
            while (depth() < level) {
                m_dots.push_back(m_bytes.size());
                m_bytes.append(".1");
            }
            return;
        }
        while (depth() > level) {
            m_bytes.truncate(m_dots.back());
            m_dots.pop_back();
        }
        raiseLastNumber();
    }

    QByteArrayView bytes() const { return m_bytes; }
    QString text() const { return QString::fromLatin1(m_bytes); }

private:
    int depth() const { return int(m_dots.size()); }

    void raiseLastNumber()
    {
        const qsizetype start = m_dots.empty() ? 0 : m_dots.back() + 1;
        char *digits = m_bytes.data();
        for (qsizetype i = m_bytes.size() - 1; i >= start; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                return;
            }
            digits[i] = '0';
        }
        m_bytes.insert(start, '1');
    }

    QByteArray m_bytes = QByteArrayLiteral("0");
    // Where the "." in front of each deeper level's number stands.
    std::vector<qsizetype> m_dots;
};

QString describedCharacter(QStringView text, qsizetype position)
{
    const QStringView character = Windows1252::characterAt(text, position);
    const char32_t codePoint = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                     : character[0].unicode();
    const QString hexDigits = QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("„%1“ (U+%2)").arg(character, hexDigits);
}

// Why a text of an entry cannot stand in the menu file, or an empty text when it can.
QString unstorableReason(QStringView text, const QString &what)
{
    if (text.contains(u'\r') || text.contains(u'\n'))
        return QStringLiteral("%1 enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann.").arg(what);
    const qsizetype unencodable = Windows1252::firstUnencodable(text);
    if (unencodable >= 0)
        return QStringLiteral("%1 enthält das Zeichen %2, das es in Windows-1252 nicht gibt.")
            .arg(what, describedCharacter(text, unencodable));
    return QString();
}

Outcome refusedEntry(const MenuNode *node, const QString &outlineNumber, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Eintrag %1 %2: %3")
                                .arg(QuotedText::shown(outlineNumber), QuotedText::quoted(node->text()), reason));
}

namespace PrintableAscii {

constexpr std::uint64_t lanes = 0x0001000100010001ULL;
constexpr std::uint64_t beyondAscii = 0xFF80FF80FF80FF80ULL;

// Whether four characters are all printable ASCII: none below 20h, none from 80h up.
inline bool isPrintable(const char16_t *in)
{
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return (word & beyondAscii) == 0 && ((word - 0x20 * lanes) & ~word & (lanes << 15)) == 0;
}

inline void copyFour(const char16_t *in, char *out)
{
    out[0] = char(in[0]);
    out[1] = char(in[1]);
    out[2] = char(in[2]);
    out[3] = char(in[3]);
}

} // namespace PrintableAscii

// Writes text to out as it stands in the file, one byte a character; false for a text that
// the file cannot hold: a line break, or a character without a Windows-1252 byte.
bool encodeStorable(QStringView text, char *out)
{
    const char16_t *const in = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    for (; i + 4 <= size && PrintableAscii::isPrintable(in + i); i += 4)
        PrintableAscii::copyFour(in + i, out + i);
    if (i == size)
        return true;
    // The last four characters, overlapping those just copied, spare most texts the loop below.
    if (size >= 4 && i + 4 > size && PrintableAscii::isPrintable(in + size - 4)) {
        PrintableAscii::copyFour(in + size - 4, out + size - 4);
        return true;
    }
    for (; i < size; ++i) {
        const char16_t c = in[i];
        if (c >= 0x20 && c < 0x80) {
            out[i] = char(c);
            continue;
        }
        // CR and LF have bytes of their own, but would end the line.
        const int byte = c == u'\r' || c == u'\n' ? -1 : Windows1252::byteOf(c);
        if (byte < 0)
            return false;
        out[i] = char(byte);
    }
    return true;
}

// The file's bytes as they are written: the array grows by doubling, as appending would, but
// is resized only then instead of once a line, and cut to what was written at the end.
class FileBytes
{
public:
    explicit FileBytes(qsizetype expectedSize) { m_bytes.resize(expectedSize); }

    // Room for count more bytes, to be taken with advance.
    char *room(qsizetype count)
    {
        if (m_size + count > m_bytes.size())
            m_bytes.resize(std::max(m_size + count, 2 * m_bytes.size()));
        return m_bytes.data() + m_size;
    }
    void advance(qsizetype count) { m_size += count; }

    QByteArray take()
    {
        m_bytes.resize(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// One line, encoded straight into the file's bytes. A text that cannot stand in the file is
// looked at again, character by character, only to name the reason.
Outcome appendLine(FileBytes &bytes, const MenuNode *node, const OutlineNumber &outlineNumber)
{
    const QStringView text = node->text();
    const QStringView functionText = functionTextOf(node);
    const QByteArrayView number = outlineNumber.bytes();
    const qsizetype length = number.size() + text.size() + functionText.size() + 4;
    char *const lineStart = bytes.room(length);
    char *out = lineStart;
    std::memcpy(out, number.data(), size_t(number.size()));
    out += number.size();
    *out++ = '-';
    if (encodeStorable(text, out)) {
        out += text.size();
        *out++ = '|';
        if (encodeStorable(functionText, out)) {
            out += functionText.size();
            *out++ = '\r';
            *out = '\n';
            bytes.advance(length);
            return Outcome::success();
        }
    }
    QString reason = unstorableReason(text, QStringLiteral("Der Text"));
    if (reason.isEmpty())
        reason = unstorableReason(functionText, QStringLiteral("Die Funktion"));
    return refusedEntry(node, outlineNumber.text(), reason);
}

// The next node in pre-order and its level, or nullptr after the last node. Tracking the
// level here keeps the walk linear even for a deep menu.
const MenuNode *nextInWalk(const MenuNode *node, int &level)
{
    if (const MenuNode *child = node->child()) {
        ++level;
        return child;
    }
    while (node && !node->next()) {
        node = node->parent();
        --level;
    }
    return node ? node->next() : nullptr;
}

// The reader takes a file whose bytes are valid UTF-8 with a multi-byte sequence for one that
// a text editor saved as UTF-8. A text such as "MenÃ¼" has exactly such Windows-1252 bytes
// and would come back as "Menü"; the entry is named by the first character beyond ASCII in
// the file, which stands in it.
Outcome refusedAsLookingLikeUtf8(const MenuTree &tree)
{
    OutlineNumber outlineNumber;
    int level = 0;
    for (const MenuNode *node = tree.first(); node; node = nextInWalk(node, level)) {
        outlineNumber.moveTo(level);
        for (const auto &[field, what] : {std::pair{QStringView(node->text()), QStringLiteral("Der Text")},
                                          std::pair{functionTextOf(node), QStringLiteral("Die Funktion")}}) {
            const QByteArray bytes = Windows1252::encode(field);
            const qsizetype high = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; }) - bytes.begin();
            if (high == bytes.size())
                continue;
            qsizetype end = high + 1;
            while (end < bytes.size() && (bytes[end] & 0xC0) == 0x80)
                ++end;
            const QString asUtf8 = QString::fromUtf8(bytes.sliced(high, end - high));
            return refusedEntry(node, outlineNumber.text(),
                                QStringLiteral("%1 enthält „%2“; in der Menüdatei sähe das aus wie UTF-8 und käme "
                                               "beim Laden als „%3“ zurück.")
                                    .arg(what, field.sliced(high, end - high).toString(), asUtf8));
        }
    }
    Q_UNREACHABLE();
    return Outcome::failure(QString());
}

} // namespace

Outcome encodeMenuFile(const MenuTree &tree, QByteArray &bytes)
{
    return refusedWhenOutOfMemory([&] {
        constexpr qsizetype expectedLineLength = 32;
        FileBytes fileBytes(tree.nodeCount() * expectedLineLength);
        OutlineNumber outlineNumber;
        int level = 0;
        for (const MenuNode *node = tree.first(); node; node = nextInWalk(node, level)) {
            outlineNumber.moveTo(level);
            if (Outcome appended = appendLine(fileBytes, node, outlineNumber); !appended)
                return appended;
        }
        QByteArray lines = fileBytes.take();
        if (const Utf8Scan scan = scanUtf8(lines); scan.valid && scan.multiByte)
            return refusedAsLookingLikeUtf8(tree);
        bytes = std::move(lines);
        return Outcome::success();
    });
}

Outcome SaveMenuFile(EditorState &state, qint64 byteLimit)
{
    state.storeFunctionText();
    QByteArray bytes;
    if (Outcome encoded = encodeMenuFile(state.tree(), bytes); !encoded)
        return encoded;
    if (bytes.size() > byteLimit)
        return Outcome::failure(QStringLiteral("Die Datei „%1“ wird nicht geschrieben: Sie wäre %2 Bytes groß, größer als %3, "
                                               "und ließe sich nicht mehr laden. Die Datei bleibt, wie sie ist.")
                                    .arg(QDir::toNativeSeparators(state.menuFile()),
                                         QLocale(QLocale::German).toString(qint64(bytes.size())),
                                         FileFailure::byteBound(byteLimit)));
    return writeFileAtomically(state.menuFile(), bytes);
}
