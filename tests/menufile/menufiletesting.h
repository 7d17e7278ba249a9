/*
 * Captures the parts of an editor state that a test compares before and after a file operation,
 * and prints them when the two differ. The texts are held as strings, the current node only as a
 * pointer.
 */
#pragma once

#include "editorstate.h"
#include "testfiles.h"
#include "treetext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace MenuFileTesting {

using TestFiles::readBytes;
using TestFiles::readLines;
using TestFiles::writeBytes;

// What a refused load or save must leave as it was.
struct Snapshot
{
    QStringList tree;
    QStringList tags;
    QString field;
    QString lastKey;
    // Compared by address: a tree rebuilt with equal texts still counts as changed if its current
    // node is another object.
    const MenuNode *current = nullptr;

    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

inline Snapshot snapshotOf(const EditorState &state)
{
    Snapshot snapshot;
    snapshot.tree = TreeText::flatten(state.tree(), TreeText::Keys::Shown);
    state.tree().forEachNode([&](MenuNode *node) { snapshot.tags.append(node->tag()); });
    snapshot.field = state.functionText();
    snapshot.lastKey = state.lastKey();
    snapshot.current = state.currentNode();
    return snapshot;
}

inline char *toString(const Snapshot &snapshot)
{
    const QString text = snapshot.tree.join(u'\n') + u"\ntags: "_qs + snapshot.tags.join(u", "_qs) + u"\nfield: "_qs
                         + snapshot.field + u"\nlast key: "_qs + snapshot.lastKey + u"\ncurrent: "_qs
                         + (snapshot.current ? snapshot.current->key() : u"none"_qs);
    // Qt Test frees the returned string with delete[], so it has to come from qstrdup().
    return qstrdup(text.toUtf8().constData());
}

} // namespace MenuFileTesting
