#include "modes.h"
#include "toolsupport.h"

#include "asmexport.h"
#include "menufile.h"
#include "menutree.h"

namespace {

// The same bytes as the editor's "export" writes for the tree of the menu file.
Outcome convert(const QString &menuFile, const QString &asmFile, DisplayCharset charset)
{
    // Without -o, a menu file named *.asm is its own assembler file.
    if (Outcome distinct = checkNotTheMenuFile(menuFile, asmFile); !distinct)
        return distinct;
    MenuTree tree;
    QString lastKey;
    if (Outcome read = readMenuFile(menuFile, tree, lastKey); !read)
        return read;
    QByteArray asmBytes;
    if (Outcome encoded = encodeAsmFile(tree, asmBytes, nullptr, charset); !encoded)
        return encoded;
    return writeOutput(asmFile, asmBytes);
}

} // namespace

int runConvert(const QString &menuFile, const QString &asmFile, DisplayCharset charset)
{
    if (Outcome converted = convert(menuFile, asmFile, charset); !converted) {
        printError(converted.message());
        return exitRefused;
    }
    return 0;
}
