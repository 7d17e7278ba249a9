#include "menufile.h"

#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/quotedtext.h"
#include "textfile/linereader.h"
#include "textfile/textfilereader.h"
#include "textfile/utf8scan.h"
#include "textfile/windows1252.h"

#include <algorithm>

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

// Appends a piece of a line to text, decoded as the file is encoded.
using PieceDecoder = void (*)(QString &text, QByteArrayView piece);

void appendWindows1252(QString &text, QByteArrayView piece)
{
    Windows1252::appendDecoded(text, piece);
}

void appendUtf8(QString &text, QByteArrayView piece)
{
    text.append(QString::fromUtf8(piece));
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
Outcome encodingOf(const QByteArray &bytes, QByteArrayView &body, PieceDecoder &decoder)
{
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    const bool marked = bytes.startsWith(byteOrderMark);
    body = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const Utf8Scan scan = scanUtf8(body);
    if (marked && !scan.valid)
        return refusedLine(lineOfOffset(body, scan.firstInvalid),
                           QStringLiteral("Die Datei beginnt mit der Kennung für UTF-8, doch hier stehen Bytes, die "
                                          "kein UTF-8 sind."));
    decoder = marked || (scan.valid && scan.multiByte) ? appendUtf8 : appendWindows1252;
    return Outcome::success();
}

Outcome splitLine(QByteArrayView line, qsizetype lineNumber, MenuLine &parts)
{
    if (line.isEmpty())
        return refusedLine(lineNumber, QStringLiteral("Die Zeile ist leer."));
    const qsizetype dash = line.indexOf('-');
    if (dash < 0)
        return refusedLine(lineNumber, QStringLiteral("Das „-“ hinter der Gliederungsnummer fehlt."));
    parts.outlineNumber = line.first(dash);
    const QByteArrayView rest = line.sliced(dash + 1);
    const qsizetype bar = rest.indexOf('|');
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

// The tag of a node read from the file: an empty menu number, "|", the function text.
// Submenu nodes mostly have no function text; they all share one tag text.
QString tagWithFunction(QByteArrayView functionText, PieceDecoder decode)
{
    if (functionText.isEmpty())
        return QStringLiteral("|");
    QString tag;
    tag.reserve(functionText.size() + 1);
    tag.append(u'|');
    decode(tag, functionText);
    return tag;
}

// The parent of a line is nearly always the node of the line before or one of its nearest
// ancestors; looking there first spares almost every line a lookup in the key index.
MenuNode *findParent(const MenuTree &tree, MenuNode *previous, QStringView parentKey)
{
    constexpr int nearbyLevels = 8;
    MenuNode *candidate = previous;
    for (int level = 0; candidate && level < nearbyLevels; ++level, candidate = candidate->parent()) {
        if (candidate->key() == parentKey)
            return candidate;
    }
    return tree.find(parentKey);
}

Outcome addNode(MenuTree &tree, const MenuLine &line, PieceDecoder decode, qsizetype lineNumber, QString &key,
               MenuNode *&previous)
{
    key = QString();
    key.reserve(line.outlineNumber.size() + 1);
    key.append(u'.');
    decode(key, line.outlineNumber);
    QString nodeText;
    nodeText.reserve(line.nodeText.size());
    decode(nodeText, line.nodeText);
    // The key's own "." stands first; a further one makes the line a child line.
    const qsizetype lastDot = key.lastIndexOf(u'.');
    const QStringView parentKey = lastDot == 0 ? QStringView() : QStringView(key).first(lastDot);
    MenuNode *node = nullptr;
    if (lastDot == 0)
        node = tree.addTopLevel(key, nodeText);
    else if (MenuNode *parent = findParent(tree, previous, parentKey))
        node = tree.addChildTo(parent, key, nodeText);
    if (!node)
        return refusedNode(tree, key, parentKey, lineNumber);
    tree.setTag(node, tagWithFunction(line.functionText, decode));
    previous = node;
    return Outcome::success();
}

Outcome addNodes(QByteArrayView text, PieceDecoder decode, MenuTree &tree, QString &lastKey)
{
    ByteLineReader lines(text);
    MenuNode *previous = nullptr;
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.nextLine();
        MenuLine parts;
        if (Outcome split = splitLine(line, lines.lineNumber(), parts); !split)
            return split;
        if (Outcome added = addNode(tree, parts, decode, lines.lineNumber(), lastKey, previous); !added)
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
        // A guess for speed only, held low so that a file of line ends claims no memory.
        constexpr qsizetype maxReserved = qsizetype(1) << 21;
        scratch.reserve(qMin(qsizetype(std::count(body.begin(), body.end(), '\n')) + 1, maxReserved));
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

Outcome readMenuFile(const QString &path, MenuTree &scratch, QString &lastKey)
{
    QByteArray bytes;
    if (Outcome read = readWholeFile(path, menuFileByteLimit, bytes); !read)
        return read;
    return decodeMenuFile(bytes, scratch, lastKey);
}

Outcome LoadMenuFile(EditorState &state)
{
    if (!QFile::exists(state.menuFile())) {
        state.setFunctionText(QString());
        state.tree().clear();
        return Outcome::success();
    }
    MenuTree scratch;
    QString lastKey;
    if (Outcome read = readMenuFile(state.menuFile(), scratch, lastKey); !read)
        return read;
    state.setFunctionText(QString());
    state.tree().takeNodesFrom(scratch);
    state.setLastKey(lastKey);
    return Outcome::success();
}
