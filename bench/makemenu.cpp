/*
 * Builds a generated menu in memory, encodes it and writes the bytes to the given path. Exit code
 * 2 tells of bad arguments, 1 of a failed encoding or write.
 */
#include "menushapes.h"

#include "menufile.h"
#include "menutree.h"
#include "textfilewriter.h"

#include <QCoreApplication>

#include <cstdio>
#include <algorithm>
#include <iterator>

// Writes one of the benchmarks' menus as a menu file, to try the editor on it by hand.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts too, so three operands make four.
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: makemenu wide|deep|onemenu NODES MENUFILE\n");
        return 2;
    }
    const auto shape = std::find_if(std::begin(MenuShapes::allShapes), std::end(MenuShapes::allShapes),
                                    [&](const MenuShapes::NamedShape &named) {
        return arguments[1] == QLatin1StringView(named.name);
    });
    // toInt clears the flag for text such as "12x" and for numbers too large for an int.
    bool isNumber = false;
    const int nodeCount = arguments[2].toInt(&isNumber);
    if (shape == std::end(MenuShapes::allShapes) || !isNumber || nodeCount < 1) {
        std::fprintf(stderr, "makemenu: no such shape or node count\n");
        return 2;
    }
    MenuTree tree;
    MenuShapes::build(tree, shape->shape, nodeCount);
    QByteArray bytes;
    // Nothing is written unless the encoding succeeds; the first failure is the one reported.
    Outcome outcome = encodeMenuFile(tree, bytes);
    if (outcome)
        outcome = writeFileAtomically(arguments[3], bytes);
    if (!outcome) {
        std::fprintf(stderr, "makemenu: %s\n", outcome.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
