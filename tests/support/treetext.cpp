/*
 * Turns a tree into indented text lines and such lines into a tree, so that a test can write its
 * input and its expected tree in one notation. Both directions use two spaces a level and " |"
 * before the function text.
 */
#include "treetext.h"

#include "menutree.h"
#include "nodetag.h"

#include <QTest>

#include <vector>

namespace TreeText {

QStringList flatten(const MenuTree &tree, Keys keys)
{
    QStringList lines;
    tree.forEachNode([&](MenuNode *node) {
        QString line = QString(2 * node->level(), u' ');
        if (keys == Keys::Shown)
            line += u'[' + node->key() + QStringLiteral("] ");
        line += node->text();
        if (!node->tag().isEmpty())
            line += QStringLiteral(" |") + functionTextOf(node);
        lines.append(line);
    });
    return lines;
}

QString build(MenuTree &tree, const QStringList &lines)
{
    // The key of the latest node at each level; a line's parent is the entry one level up.
    std::vector<QString> keyAtLevel;
    QString key = QStringLiteral(".0");
    for (const QString &line : lines) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ')
            ++spaces;
        const size_t level = size_t(spaces / 2);
        QString body = line.sliced(spaces);
        QString function;
        // The first " |" splits the line, and nothing is trimmed: "Strom :I | MessI " gives the
        // function text " MessI " with both blanks.
        const qsizetype bar = body.indexOf(u" |");
        const bool hasTag = bar >= 0;
        if (hasTag) {
            function = body.sliced(bar + 2);
            body.truncate(bar);
        }
        key = nextKey(key);
        MenuNode *node = level == 0 ? tree.addTopLevel(key, body) : tree.addChild(keyAtLevel.at(level - 1), key, body);
        if (!node)
            qFatal("TreeText::build: line \"%s\" does not fit the tree", qPrintable(line));
        if (hasTag)
            setFunctionTextOf(tree, node, function);
        // Forgets the deeper levels, so a later line cannot land under a node of an earlier
        // branch; a line that skips a level makes at() throw.
        keyAtLevel.resize(level + 1);
        keyAtLevel[level] = key;
    }
    return key;
}

} // namespace TreeText
