#include "menufile.h"

#include "menutree.h"
#include "nodetag.h"
#include "quotedtext.h"
#include "bytebuffer.h"
#include "fastpaths.h"
#include "filefailure.h"
#include "textfilewriter.h"
#include "utf8scan.h"
#include "windows1252.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Bytes copied in groups of this many: the outline number and the room for a line keep this
// much to spare, so a short number is copied with one fixed-size move instead of a call.
constexpr qsizetype copyGroup = 16;

// The running outline number of the walk, kept as the bytes it is written as: "1" for the first
// node; the first child of a node appends ".1", the next sibling raises the last number, and
// leaving a node's children cuts their number off. Its numbers are plain digits, so the raise
// is done on the digits where they stand.
class OutlineNumber
{
public:
    OutlineNumber()
    {
        m_digits.resize(size_t(m_size + copyGroup));
        m_digits[0] = '1';
    }

    void enterChildren()
    {
        m_dots.push_back(m_size);
        m_size += 2;
        if (qsizetype(m_digits.size()) < m_size + copyGroup)
            m_digits.resize(size_t(2 * (m_size + copyGroup)));
        m_digits[size_t(m_size - 2)] = '.';
        m_digits[size_t(m_size - 1)] = '1';
    }
    void leaveChildren()
    {
        m_size = m_dots.back();
        m_dots.pop_back();
    }
    void raiseLastNumber()
    {
        const qsizetype start = m_dots.empty() ? 0 : m_dots.back() + 1;
        char *const digits = m_digits.data();
        for (qsizetype i = m_size - 1; i >= start; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                return;
            }
            digits[i] = '0';
        }
        // All nines, now zeros: one digit more in front of them.
        if (qsizetype(m_digits.size()) < m_size + 1 + copyGroup)
            m_digits.resize(size_t(2 * (m_size + 1 + copyGroup)));
        std::memmove(m_digits.data() + start + 1, m_digits.data() + start, size_t(m_size - start));
        m_digits[size_t(start)] = '1';
        ++m_size;
    }

    qsizetype size() const { return m_size; }
    // Copies the number to out, which has copyGroup bytes to spare behind it.
    void copyTo(char *out) const
    {
        const char *in = m_digits.data();
        for (qsizetype i = 0; i < m_size; i += copyGroup)
            std::memcpy(out + i, in + i, size_t(copyGroup));
    }
    QString text() const { return QString::fromLatin1(m_digits.data(), m_size); }

private:
    // The digits and dots, then at least copyGroup bytes that copyTo may read.
    std::vector<char> m_digits;
    qsizetype m_size = 1;
    // Where the "." in front of each deeper level's number stands.
    std::vector<qsizetype> m_dots;
};

// The nodes in pre-order with their outline numbers. The walk keeps its own place in each
// level list, so stepping on costs no search through a parent, and the outline number
// follows each step.
class NumberedWalk
{
public:
    explicit NumberedWalk(const MenuTree &tree) : m_tree(tree), m_node(tree.first())
    {
        m_places.push_back({nullptr, 0, tree.topLevelCount()});
    }

    const MenuNode *node() const { return m_node; }
    const OutlineNumber &outlineNumber() const { return m_outlineNumber; }

    Q_ALWAYS_INLINE void advance()
    {
        if (const int children = m_node->childCount(); children > 0) {
            m_places.push_back({m_node, 0, children});
            m_outlineNumber.enterChildren();
            m_node = m_node->childAt(0);
            return;
        }
        while (!m_places.empty()) {
            Place &place = m_places.back();
            if (++place.row < place.count) {
                m_outlineNumber.raiseLastNumber();
                m_node = nodeAt(place, place.row);
                return;
            }
            m_places.pop_back();
            if (!m_places.empty())
                m_outlineNumber.leaveChildren();
        }
        m_node = nullptr;
    }

private:
    // A level list being walked: its parent (nullptr for the top level), the row reached.
    struct Place
    {
        const MenuNode *parent;
        int row;
        int count;
    };

    const MenuNode *nodeAt(const Place &place, int row) const
    {
        return place.parent ? place.parent->childAt(row) : m_tree.topLevelAt(row);
    }

    const MenuTree &m_tree;
    const MenuNode *m_node;
    OutlineNumber m_outlineNumber;
    std::vector<Place> m_places;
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
                                .arg(QuotedText::shown(outlineNumber), QuotedText::quoted(node->text()), reason),
                            node);
}

// Whether the file's bytes read as UTF-8 holding a character beyond ASCII. The outline
// numbers, "-", "|" and the line ends are ASCII, so no UTF-8 sequence reaches from one text
// into the next: each text with bytes beyond ASCII, looked at on its own, tells what a look
// at the whole file would, and the texts of plain ASCII need no look at all.
class Utf8Look
{
public:
    void take(QByteArrayView textBytes)
    {
        if (!m_valid)
            return;
        const Utf8Scan scan = scanUtf8(textBytes);
        m_valid = scan.valid;
        m_multiByte = m_multiByte || scan.multiByte;
    }
    bool looksLikeUtf8() const { return m_valid && m_multiByte; }

private:
    bool m_valid = true;
    bool m_multiByte = false;
};

// Writes text to out as it stands in the file, one byte a character; false for a text that
// the file cannot hold: a line break, or a character without a Windows-1252 byte. A run of
// printable ASCII at its start goes in groups; the rest, from the first other character on,
// one at a time. A text with bytes beyond ASCII is handed to look.
Q_ALWAYS_INLINE bool encodeStorable(QStringView text, char *out, Utf8Look &look)
{
    const char16_t *const in = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = FastPaths::copyPrintableAscii(in, size, out);
    if (i == size)
        return true;
    bool beyondAscii = false;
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
        beyondAscii = beyondAscii || byte >= 0x80;
    }
    if (beyondAscii)
        look.take(QByteArrayView(out, size));
    return true;
}

// The function text in a tag: what follows its first "|". The tag's menu number is short, so
// the "|" is found within the first few characters.
QStringView functionTextIn(QStringView tag)
{
    const char16_t *const characters = tag.utf16();
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (characters[i] == u'|')
            return tag.sliced(i + 1);
    }
    return QStringView();
}

// One line, encoded straight into the file's bytes. A text that cannot stand in the file is
// looked at again, character by character, only to name the reason.
Outcome appendLine(ByteBuffer &bytes, const MenuNode *node, const OutlineNumber &outlineNumber, Utf8Look &look)
{
    const QStringView text = node->text();
    const QStringView functionText = functionTextIn(node->tagView());
    const qsizetype numberSize = outlineNumber.size();
    const qsizetype length = numberSize + text.size() + functionText.size() + 4;
    // copyGroup bytes to spare behind the line, for the outline number's copy.
    char *const lineStart = bytes.room(length + copyGroup);
    char *out = lineStart;
    outlineNumber.copyTo(out);
    out += numberSize;
    *out++ = '-';
    if (encodeStorable(text, out, look)) {
        out += text.size();
        *out++ = '|';
        if (encodeStorable(functionText, out, look)) {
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

// The reader takes a file whose bytes are valid UTF-8 with a multi-byte sequence for one that
// a text editor saved as UTF-8. A text such as "MenÃ¼" has exactly such Windows-1252 bytes
// and would come back as "Menü"; the entry is named by the first character beyond ASCII in
// the file, which stands in it.
Outcome refusedAsLookingLikeUtf8(const MenuTree &tree)
{
    for (NumberedWalk walk(tree); walk.node(); walk.advance()) {
        const MenuNode *const node = walk.node();
        for (const auto &[field, what] : {std::pair{QStringView(node->text()), QStringLiteral("Der Text")},
                                          std::pair{functionTextViewOf(node), QStringLiteral("Die Funktion")}}) {
            const QByteArray bytes = Windows1252::encode(field);
            const qsizetype high = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; })
                                   - bytes.begin();
            if (high == bytes.size())
                continue;
            qsizetype end = high + 1;
            while (end < bytes.size() && (bytes[end] & 0xC0) == 0x80)
                ++end;
            const QString asUtf8 = QString::fromUtf8(bytes.sliced(high, end - high));
            return refusedEntry(node, walk.outlineNumber().text(),
                                QStringLiteral("%1 enthält „%2“; in der Menüdatei sähe das aus wie UTF-8 und käme "
                                               "beim Laden als „%3“ zurück.")
                                    .arg(what, field.sliced(high, end - high).toString(), asUtf8));
        }
    }
    Q_UNREACHABLE();
    return Outcome::failure(QString());
}

// The lines of the whole tree, into output; refused for the first entry that cannot be
// stored, or for a file that would look like UTF-8.
Outcome encodeLines(const MenuTree &tree, ByteBuffer &output)
{
    Utf8Look look;
    for (NumberedWalk walk(tree); walk.node(); walk.advance()) {
        if (Outcome appended = appendLine(output, walk.node(), walk.outlineNumber(), look); !appended)
            return appended;
    }
    if (look.looksLikeUtf8())
        return refusedAsLookingLikeUtf8(tree);
    return Outcome::success();
}

Outcome refusedAsTooLarge(const QString &path, qint64 fileSize, qint64 byteLimit)
{
    return Outcome::failure(
        QStringLiteral("Die Datei „%1“ wird nicht geschrieben: Sie wäre %2 Bytes groß, größer als %3, "
                       "und ließe sich nicht mehr laden. Die Datei bleibt, wie sie ist.")
            .arg(QDir::toNativeSeparators(path), QLocale(QLocale::German).toString(fileSize),
                 FileFailure::byteBound(byteLimit)));
}

// Where no new file can be made beside the menu file, it may still be written in place (a
// folder that the user may not write), or not at all (writeFileAtomically names the cause):
// the whole content is encoded first, so that a refused entry leaves the file as it was.
Outcome writtenWhole(const MenuTree &tree, const QString &path, FileStamp &written, qint64 byteLimit)
{
    QByteArray bytes;
    if (Outcome encoded = encodeMenuFile(tree, bytes); !encoded)
        return encoded;
    if (bytes.size() > byteLimit)
        return refusedAsTooLarge(path, bytes.size(), byteLimit);
    return writeFileAtomically(path, bytes, &written);
}

} // namespace

Outcome encodeMenuFile(const MenuTree &tree, QByteArray &bytes)
{
    return refusedWhenOutOfMemory([&] {
        constexpr qsizetype expectedLineLength = 32;
        ByteBuffer fileBytes;
        fileBytes.reserve(tree.nodeCount() * expectedLineLength);
        if (Outcome encoded = encodeLines(tree, fileBytes); !encoded)
            return encoded;
        bytes = fileBytes.take();
        return Outcome::success();
    });
}

Outcome writeMenuFile(const MenuTree &tree, const QString &path, FileStamp &written, qint64 byteLimit)
{
    AtomicFileStream file(path);
    if (!file.open())
        return writtenWhole(tree, path, written, byteLimit);
    return refusedWhenOutOfMemory([&] {
        // Every refusal is decided on the whole tree, in the order the whole file's encoding
        // decides it, so a file that grows too large or cannot be written is encoded on to its
        // end before the cause is told.
        qint64 fileSize = 0;
        auto write = [&](QByteArrayView block) {
            fileSize += block.size();
            if (fileSize > byteLimit)
                file.cancel();
            else
                file.write(block);
        };
        // Each block is handed to write as it is full and then filled again, so the file is
        // never held whole and the block stays in the cache while it is written.
        ByteBuffer blocks = ByteBuffer::toSink(menuFileBlockSize, write);
        if (Outcome encoded = encodeLines(tree, blocks); !encoded) {
            file.cancel();
            return encoded;
        }
        blocks.flush();
        if (fileSize > byteLimit)
            return refusedAsTooLarge(path, fileSize, byteLimit);
        Outcome committed = file.commit();
        if (committed)
            written = file.stamp();
        return committed;
    });
}
