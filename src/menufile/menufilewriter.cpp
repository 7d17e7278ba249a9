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

namespace {

// The running outline number of the walk: it starts at "0"; a node one level deeper than
// the one before appends ".1", a node on the same level raises the last number, and a node
// further up first cuts the deeper numbers off.
class OutlineNumber
{
public:
    void moveTo(int level)
    {
        if (level > m_level) {
            while (m_level < level) {
                m_text.append(QStringLiteral(".1"));
                ++m_level;
            }
            return;
        }
        while (m_level > level) {
            m_text.truncate(m_text.lastIndexOf(u'.'));
            --m_level;
        }
        raiseLastNumber(m_text);
    }

    const QString &text() const { return m_text; }

private:
    QString m_text = QStringLiteral("0");
    int m_level = 0;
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

// Writes text to out as it stands in the file, one byte a character; false for a text that
// the file cannot hold: a line break, or a character without a Windows-1252 byte.
bool encodeStorable(QStringView text, char *out)
{
    const char16_t *const in = text.utf16();
    qsizetype i = 0;
    // Four printable ASCII characters at a time: none below 20h, none from 80h up.
    constexpr std::uint64_t lanes = 0x0001000100010001ULL;
    constexpr std::uint64_t beyondAscii = 0xFF80FF80FF80FF80ULL;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & beyondAscii) != 0 || ((word - 0x20 * lanes) & ~word & (lanes << 15)) != 0)
            break;
        out[i] = char(in[i]);
        out[i + 1] = char(in[i + 1]);
        out[i + 2] = char(in[i + 2]);
        out[i + 3] = char(in[i + 3]);
    }
    for (; i < text.size(); ++i) {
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

// One line, encoded straight into the file's bytes, grown once for the whole line. A text
// that cannot stand in the file is looked at again, character by character, only to name the
// reason.
Outcome appendLine(QByteArray &bytes, const MenuNode *node, const QString &outlineNumber)
{
    const QStringView text = node->text();
    const QStringView functionText = functionTextOf(node);
    const qsizetype lineStart = bytes.size();
    bytes.resize(lineStart + outlineNumber.size() + text.size() + functionText.size() + 4);
    char *out = bytes.data() + lineStart;
    // Outline numbers are digits and dots.
    encodeStorable(outlineNumber, out);
    out += outlineNumber.size();
    *out++ = '-';
    if (encodeStorable(text, out)) {
        out += text.size();
        *out++ = '|';
        if (encodeStorable(functionText, out)) {
            out += functionText.size();
            *out++ = '\r';
            *out = '\n';
            return Outcome::success();
        }
    }
    bytes.truncate(lineStart);
    QString reason = unstorableReason(text, QStringLiteral("Der Text"));
    if (reason.isEmpty())
        reason = unstorableReason(functionText, QStringLiteral("Die Funktion"));
    return refusedEntry(node, outlineNumber, reason);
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
        QByteArray lines;
        lines.reserve(tree.nodeCount() * expectedLineLength);
        OutlineNumber outlineNumber;
        int level = 0;
        for (const MenuNode *node = tree.first(); node; node = nextInWalk(node, level)) {
            outlineNumber.moveTo(level);
            if (Outcome appended = appendLine(lines, node, outlineNumber.text()); !appended)
                return appended;
        }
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
