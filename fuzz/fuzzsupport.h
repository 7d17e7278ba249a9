#pragma once

#include "menutree.h"
#include "nodetag.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdlib>

// What the fuzz targets share: a check that ends the run as a crash, so that libFuzzer
// keeps the input, and the tree as the user sees it.
namespace FuzzSupport {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Level, text and function text of every node in pre-order; keys and menu numbers are left
// out, as a reload gives new keys and every export new numbers.
inline QStringList flattened(const MenuTree &tree)
{
    QStringList lines;
    tree.forEachNode([&](MenuNode *node) {
        lines.append(QString::number(node->level()) + u' ' + node->text() + u'|' + functionTextOf(node));
    });
    return lines;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size());
}

} // namespace FuzzSupport
