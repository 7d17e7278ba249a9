#include "menufile.h"

#include "model/editorstate.h"
#include "model/menutree.h"
#include "model/quotedtext.h"
#include "textfile/textfilereader.h"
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

// Gives the lines of a decoded file one after the other. A line ends at LF, with a CR
// before it dropped; the last line needs no line end, and a line end at the very end of
// the file starts no further line.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    qsizetype lineNumber() const { return m_lineNumber; }

    QStringView nextLine()
    {
        const qsizetype lineFeed = m_text.indexOf(u'\n', m_position);
        const qsizetype end = lineFeed < 0 ? m_text.size() : lineFeed;
        qsizetype lineEnd = end;
        if (lineFeed >= 0 && lineEnd > m_position && m_text[lineEnd - 1] == u'\r')
            --lineEnd;
        const QStringView line = m_text.sliced(m_position, lineEnd - m_position);
        m_position = end + 1;
        ++m_lineNumber;
        return line;
    }

private:
    QStringView m_text;
    qsizetype m_position = 0;
    qsizetype m_lineNumber = 0;
};

Outcome refusedLine(qsizetype lineNumber, const QString &reason)
{
    return Outcome::failure(QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(reason));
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
    const QString text = Windows1252::decode(bytes);
    const Outcome outcome = [&] {
        scratch.reserve(text.count(u'\n') + 1);
        const MenuTree::BulkInsertion insertion(scratch);
        return addNodes(text, scratch, key);
    }();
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
