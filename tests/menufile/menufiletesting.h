#pragma once

#include "model/editorstate.h"
#include "treetext.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace MenuFileTesting {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A UTF-8 text file as its lines; the line end of the last line is optional.
inline QStringList readLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(readBytes(path)).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What a refused load or save must leave as it was.
struct Snapshot
{
    QStringList tree;
    QStringList tags;
    QString field;
    QString lastKey;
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
    const QString text = snapshot.tree.join(u'\n') + u"\ntags: "_qs + snapshot.tags.join(u", "_qs)
                         + u"\nfield: "_qs + snapshot.field + u"\nlast key: "_qs + snapshot.lastKey
                         + u"\ncurrent: "_qs + (snapshot.current ? snapshot.current->key() : u"none"_qs);
    return qstrdup(text.toUtf8().constData());
}

} // namespace MenuFileTesting
