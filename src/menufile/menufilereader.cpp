#include "menufile.h"

#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/quotedtext.h"
#include "textfile/linereader.h"
#include "textfile/textfilereader.h"
#include "textfile/utf8scan.h"
#include "textfile/windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One line of the menu file, split at its first "-" and the first "|" behind it.
struct MenuLine
{
    QStringView outlineNumber;
    QStringView nodeText;
    QStringView functionText;
};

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
Outcome decodedText(const QByteArray &bytes, QString &text)
{
    static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
    const bool marked = bytes.startsWith(byteOrderMark);
    const QByteArrayView body = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const Utf8Scan scan = scanUtf8(body);
    if (marked && !scan.valid)
        return refusedLine(lineOfOffset(body, scan.firstInvalid),
                           QStringLiteral("Die Datei beginnt mit der Kennung für UTF-8, doch hier stehen Bytes, die "
                                          "kein UTF-8 sind."));
    if (marked || (scan.valid && scan.multiByte))
        text = QString::fromUtf8(body);
    else
        text = Windows1252::decode(bytes);
    return Outcome::success();
}

Outcome splitLine(QStringView line, qsizetype lineNumber, MenuLine &parts)
{
    if (line.isEmpty())
        return refusedLine(lineNumber, QStringLiteral("Die Zeile ist leer."));
    const qsizetype dash = line.indexOf(u'-');
    if (dash < 0)
        return refusedLine(lineNumber, QStringLiteral("Das „-“ hinter der Gliederungsnummer fehlt."));
    parts.outlineNumber = line.first(dash);
    const QStringView rest = line.sliced(dash + 1);
    const qsizetype bar = rest.indexOf(u'|');
    parts.nodeText = bar < 0 ? rest : rest.first(bar);
    parts.functionText = bar < 0 ? QStringView() : rest.sliced(bar + 1);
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
QString tagWithFunction(QStringView functionText)
{
    if (functionText.isEmpty())
        return QStringLiteral("|");
    QString tag;
    tag.reserve(functionText.size() + 1);
    tag.append(u'|').append(functionText);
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

Outcome addNode(MenuTree &tree, const MenuLine &line, qsizetype lineNumber, QString &key, MenuNode *&previous)
{
    key = QString();
    key.reserve(line.outlineNumber.size() + 1);
    key.append(u'.').append(line.outlineNumber);
    const QString nodeText = line.nodeText.toString();
    const qsizetype lastDot = line.outlineNumber.lastIndexOf(u'.');
    const QStringView parentKey = lastDot < 0 ? QStringView() : QStringView(key).first(lastDot + 1);
    MenuNode *node = nullptr;
    if (lastDot < 0)
        node = tree.addTopLevel(key, nodeText);
    else if (MenuNode *parent = findParent(tree, previous, parentKey))
        node = tree.addChildTo(parent, key, nodeText);
    if (!node)
        return refusedNode(tree, key, parentKey, lineNumber);
    tree.setTag(node, tagWithFunction(line.functionText));
    previous = node;
    return Outcome::success();
}

Outcome addNodes(const QString &text, MenuTree &tree, QString &lastKey)
{
    LineReader lines(text);
    MenuNode *previous = nullptr;
    while (!lines.atEnd()) {
        const QStringView line = lines.nextLine();
        MenuLine parts;
        if (Outcome split = splitLine(line, lines.lineNumber(), parts); !split)
            return split;
        if (Outcome added = addNode(tree, parts, lines.lineNumber(), lastKey, previous); !added)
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
        QString text;
        if (Outcome decoded = decodedText(bytes, text); !decoded)
            return decoded;
        // A guess for speed only, held low so that a file of line ends claims no memory.
        constexpr qsizetype maxReserved = qsizetype(1) << 21;
        scratch.reserve(qMin(text.count(u'\n') + 1, maxReserved));
        const MenuTree::BulkInsertion insertion(scratch);
        return addNodes(text, scratch, key);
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
    if (Outcome read = refusedWhenOutOfMemory([&] { return readWholeFile(path, menuFileByteLimit, bytes); }); !read)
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
