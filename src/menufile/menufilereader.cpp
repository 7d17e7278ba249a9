#include "menufile.h"

#include "menutree.h"
#include "sharedtexts.h"
#include "quotedtext.h"
#include "fastpaths.h"
#include "linereader.h"
#include "textfilereader.h"
#include "utf8scan.h"
#include "windows1252.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One line of the menu file, split at its first "-" and the first "|" behind it. The line
// ends and both separators are ASCII, which stand for themselves in Windows-1252 and in
// UTF-8 alike, so the file is split as bytes and only the pieces are decoded.
struct MenuLine
{
    QByteArrayView outlineNumber;
    QByteArrayView nodeText;
    QByteArrayView functionText;
};

// One character a byte: the string is made at its final size and filled once.
QString decodedWindows1252(QChar prefix, QByteArrayView piece)
{
    const qsizetype prefixSize = prefix.isNull() ? 0 : 1;
    if (piece.isEmpty() && prefixSize == 0)
        return QString();
    QString text(prefixSize + piece.size(), Qt::Uninitialized);
    QChar *out = text.data();
    if (prefixSize != 0)
        *out++ = prefix;
    Windows1252::decodeTo(out, piece);
    return text;
}

QString decodedUtf8(QChar prefix, QByteArrayView piece)
{
    if (prefix.isNull())
        return QString::fromUtf8(piece);
    QString text;
    text.reserve(piece.size() + 1);
    text.append(prefix);
    text.append(QString::fromUtf8(piece));
    return text;
}

Outcome refusedLine(qsizetype lineNumber, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(reason));
}

// The line of the byte at offset, counted as LineReader counts lines.
qsizetype lineOfOffset(QByteArrayView bytes, qsizetype offset)
{
    qsizetype line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Menu files are Windows-1252, but a text editor may have saved one as UTF-8: with the
// byte-order mark, or without it but with a character beyond ASCII as a multi-byte sequence,
// which no Windows-1252 file of real text forms. Such a file is read as UTF-8.
// A file that an editor saved as UTF-16: with its byte-order mark, or without it, where the
// first characters are ASCII, as a menu file's outline numbers are, with a zero byte beside
// each, which no Windows-1252 or UTF-8 menu file has.
bool looksLikeUtf16(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    constexpr qsizetype characters = 2;
    if (bytes.size() < 2 * characters)
        return false;
    bool littleEndian = true;
    bool bigEndian = true;
    for (qsizetype i = 0; i < 2 * characters; i += 2) {
        littleEndian = littleEndian && bytes[i] != 0 && bytes[i + 1] == 0;
        bigEndian = bigEndian && bytes[i] == 0 && bytes[i + 1] != 0;
    }
    return littleEndian || bigEndian;
}

Outcome encodingOf(const QByteArray &bytes, QByteArrayView &body, PieceDecoder &decoder)
{
    if (looksLikeUtf16(bytes))
        return refusedLine(1, QStringLiteral("Die Datei ist als UTF-16 gespeichert; gelesen werden Windows-1252 und "
                                             "UTF-8. Ein Texteditor kann sie in einer davon speichern."));
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    const bool marked = bytes.startsWith(byteOrderMark);
    body = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const Utf8Scan scan = scanUtf8(body);
    if (marked && !scan.valid)
        return refusedLine(lineOfOffset(body, scan.firstInvalid),
                           QStringLiteral("Die Datei beginnt mit der Kennung für UTF-8, doch hier stehen Bytes, die "
                                          "kein UTF-8 sind."));
    decoder = marked || (scan.valid && scan.multiByte) ? decodedUtf8 : decodedWindows1252;
    return Outcome::success();
}

qsizetype firstIndexOf(QByteArrayView bytes, char separator)
{
    return FastPaths::indexOfByte(bytes.data(), bytes.size(), separator);
}

Outcome splitLine(QByteArrayView line, qsizetype lineNumber, MenuLine &parts)
{
    if (line.isEmpty())
        return refusedLine(lineNumber, QStringLiteral("Die Zeile ist leer."));
    const qsizetype dash = firstIndexOf(line, '-');
    if (dash < 0)
        return refusedLine(lineNumber, QStringLiteral("Das „-“ hinter der Gliederungsnummer fehlt."));
    parts.outlineNumber = line.first(dash);
    const QByteArrayView rest = line.sliced(dash + 1);
    const qsizetype bar = firstIndexOf(rest, '|');
    parts.nodeText = bar < 0 ? rest : rest.first(bar);
    parts.functionText = bar < 0 ? QByteArrayView() : rest.sliced(bar + 1);
    return Outcome::success();
}

// A node key holds no other information than its outline number, so the reason a node
// could not be added follows from the keys already in the tree.
Outcome refusedNode(const MenuTree &tree, const QString &key, QStringView parentKey, qsizetype lineNumber)
{
    const QStringView outlineNumber = QStringView(key).sliced(1);
    if (tree.find(key))
        return refusedLine(lineNumber, QStringLiteral("Die Gliederungsnummer %1 steht schon in einer früheren Zeile.")
                                           .arg(QuotedText::quoted(outlineNumber)));
    return refusedLine(lineNumber, QStringLiteral("Zu %1 steht der übergeordnete Eintrag %2 in keiner früheren Zeile.")
                                       .arg(QuotedText::quoted(outlineNumber), QuotedText::quoted(parentKey.sliced(1))));
}

// The tag of a node read from the file: an empty menu number, "|", the function text. It is
// made at the start of tag, whose string only grows and serves every line; the node copies it
// into its own block. A new node of a Windows-1252 file gets its tag decoded in place instead.
QStringView tagWithFunction(QByteArrayView functionText, PieceDecoder decode, QString &tag)
{
    if (decode != decodedWindows1252) {
        tag = decode(u'|', functionText);
        return tag;
    }
    const qsizetype size = functionText.size() + 1;
    if (tag.size() < size)
        tag.resize(size);
    QChar *characters = tag.data();
    characters[0] = u'|';
    Windows1252::decodeTo(characters + 1, functionText);
    return QStringView(characters, size);
}

// The parent of a line is nearly always the node of the line before or one of its nearest
// ancestors; looking there first spares almost every line a lookup in the key index.
// levelsUp tells how many levels above previous the parent stands, or -1 when it was looked up.
MenuNode *findParent(const MenuTree &tree, MenuNode *previous, QStringView parentKey, int &levelsUp)
{
    constexpr int nearbyLevels = 8;
    MenuNode *candidate = previous;
    for (levelsUp = 0; candidate && levelsUp < nearbyLevels; ++levelsUp, candidate = candidate->parent()) {
        if (candidate->keyView() == parentKey)
            return candidate;
    }
    levelsUp = -1;
    return tree.find(parentKey);
}

// The file does not say how many children a node gets. The menu read last on the same level
// is the best guess: menus of one level are mostly alike, and reserving that many spares a
// menu the steps of its children list's growth (six allocations for 32 entries). A menu on a
// level is complete when the next one there starts, and each guess is the size of a menu
// read, so all the room reserved is at most one entry for every node read.
class ChildrenRoom
{
public:
    // Before the first child is added to parent, whose children stand on level (0 for the top
    // level).
    void reserveForFirstChild(MenuTree &tree, MenuNode *parent, int childLevel)
    {
        const auto level = size_t(childLevel);
        if (level >= m_lastMenuAt.size())
            m_lastMenuAt.resize(level + 1);
        const MenuNode *&lastMenu = m_lastMenuAt[level];
        if (lastMenu && lastMenu->childCount() > 1)
            tree.reserveChildren(parent, lastMenu->childCount());
        lastMenu = parent;
    }

private:
    std::vector<const MenuNode *> m_lastMenuAt;
};

// Where the reading stands: the node of the line before, its level, and the menus read.
struct ReadPosition
{
    MenuNode *previous = nullptr;
    int previousLevel = 0;
    ChildrenRoom room;
};

// Whether the last number of a key is a plain decimal number: digits without a leading zero.
bool isPlainNumber(QStringView number)
{
    if (number.isEmpty() || (number.size() > 1 && number[0] == u'0'))
        return false;
    return std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isGreater(QStringView number, QStringView than)
{
    if (number.size() != than.size())
        return number.size() > than.size();
    return std::lexicographical_compare(than.utf16(), than.utf16() + than.size(), number.utf16(),
                                        number.utf16() + number.size());
}

// A file as the editor writes it numbers the children of each node 1, 2, 3, ... in the order
// of their lines. While every line so far was numbered that way, with plain numbers rising
// from sibling to sibling, a key is new when its number is greater than that of the last
// sibling: a node with the same key would be a child of the same parent, as the key names
// the parent, and all of those have smaller numbers. Such a key needs no lookup; the first
// line that breaks the order makes every later line look its key up.
class NewKeys
{
public:
    bool isNew(const MenuTree &tree, const MenuNode *parent, QStringView key, qsizetype lastDot)
    {
        if (!m_ordered)
            return false;
        const QStringView number = key.sliced(lastDot + 1);
        const int siblings = parent ? parent->childCount() : tree.topLevelCount();
        const MenuNode *lastSibling = siblings == 0 ? nullptr
                                      : parent      ? parent->childAt(siblings - 1)
                                                    : tree.topLevelAt(siblings - 1);
        m_ordered = isPlainNumber(number)
                    && (!lastSibling || isGreater(number, lastSibling->keyView().sliced(lastDot + 1)));
        return m_ordered;
    }

private:
    bool m_ordered = true;
};

qsizetype lastDotIn(QStringView key)
{
    qsizetype i = key.size() - 1;
    while (key[i] != u'.')
        --i;
    return i;
}

Outcome addNode(MenuTree &tree, const MenuLine &line, PieceDecoder decode, SharedTexts &texts, NewKeys &newKeys,
                qsizetype lineNumber, QString &key, QString &tag, ReadPosition &position)
{
    // The key is copied into its node; its string serves every line.
    if (decode == decodedWindows1252) {
        // Keys of siblings are mostly of one length.
        if (key.size() != line.outlineNumber.size() + 1)
            key.resize(line.outlineNumber.size() + 1);
        key[0] = u'.';
        Windows1252::decodeTo(key.data() + 1, line.outlineNumber);
    } else {
        key = decode(u'.', line.outlineNumber);
    }
    QString nodeText = texts.text(line.nodeText);
    // The key's own "." stands first; a further one makes the line a child line.
    const qsizetype lastDot = lastDotIn(key);
    const QStringView parentKey = lastDot == 0 ? QStringView() : QStringView(key).first(lastDot);
    MenuNode *parent = nullptr;
    // The level of a node follows from that of the line before; a parent looked up has one
    // level less than its key has dots.
    int parentLevel = -1;
    if (lastDot != 0) {
        int levelsUp = 0;
        parent = findParent(tree, position.previous, parentKey, levelsUp);
        parentLevel = levelsUp >= 0 ? position.previousLevel - levelsUp
                                    : int(std::count(parentKey.begin(), parentKey.end(), u'.')) - 1;
    }
    MenuNode *node = nullptr;
    if (lastDot == 0 || parent) {
        if (parent && parent->childCount() == 0)
            position.room.reserveForFirstChild(tree, parent, parentLevel + 1);
        if (newKeys.isNew(tree, parent, key, lastDot)) {
            if (decode == decodedWindows1252) {
                const QByteArrayView functionText = line.functionText;
                node = tree.addWithNewKey(parent, key, std::move(nodeText), functionText.size() + 1,
                                          [functionText](QChar *tagCharacters) {
                    tagCharacters[0] = u'|';
                    Windows1252::decodeTo(tagCharacters + 1, functionText);
                });
            } else {
                node = tree.addWithNewKey(parent, key, std::move(nodeText),
                                          tagWithFunction(line.functionText, decode, tag));
            }
        } else if ((node = tree.addChildTo(parent, key, nodeText))) {
            tree.setTag(node, tagWithFunction(line.functionText, decode, tag));
        }
    }
    if (!node)
        return refusedNode(tree, key, parentKey, lineNumber);
    position.previous = node;
    position.previousLevel = parentLevel + 1;
    return Outcome::success();
}

// An empty line made of the second CR of a CR CR LF, which a program that puts a CR before
// every LF writes for a line that ended in CR LF already.
bool isSecondCarriageReturn(QByteArrayView text, QByteArrayView emptyLine)
{
    const qsizetype offset = emptyLine.data() - text.data();
    return offset >= 1 && offset + 1 < text.size() && text[offset - 1] == '\r' && text[offset] == '\r'
           && text[offset + 1] == '\n';
}

Outcome addNodes(QByteArrayView text, PieceDecoder decode, MenuTree &tree, QString &lastKey)
{
    ByteLineReader lines(text);
    // Lines of a menu file are some 16 to 40 bytes long.
    SharedTexts texts(decode, text.size() / 16 + 1);
    NewKeys newKeys;
    ReadPosition position;
    QString tag;
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.nextLine();
        if (line.isEmpty() && isSecondCarriageReturn(text, line))
            return refusedLine(lines.lineNumber() - 1,
                               QStringLiteral("Die Zeile endet mit zwei CR vor dem LF (CR CR LF); gelesen werden "
                                              "CR LF, LF und CR allein als Zeilenende."));
        MenuLine parts;
        if (Outcome split = splitLine(line, lines.lineNumber(), parts); !split)
            return split;
        if (Outcome added = addNode(tree, parts, decode, texts, newKeys, lines.lineNumber(), lastKey, tag, position);
            !added)
            return added;
    }
    return Outcome::success();
}

} // namespace

Outcome decodeMenuFile(const QByteArray &bytes, MenuTree &scratch, QString &lastKey)
{
    Q_ASSERT(scratch.isEmpty());
    QString key;
    const Outcome outcome = refusedWhenOutOfMemory([&] {
        QByteArrayView body;
        PieceDecoder decode = nullptr;
        if (Outcome known = encodingOf(bytes, body, decode); !known)
            return known;
        const MenuTree::BulkInsertion insertion(scratch);
        return addNodes(body, decode, scratch, key);
    });
    if (!outcome) {
        scratch.clear();
        return outcome;
    }
    lastKey = key;
    return outcome;
}

Outcome readMenuFile(const QString &path, MenuTree &scratch, QString &lastKey, FileStamp *read)
{
    QByteArray bytes;
    FileStamp stamp;
    if (Outcome outcome = readWholeFile(path, menuFileByteLimit, bytes, read ? &stamp : nullptr); !outcome)
        return outcome;
    Outcome decoded = decodeMenuFile(bytes, scratch, lastKey);
    if (decoded && read)
        *read = stamp;
    return decoded;
}
