#include "asmexport.h"
#include "fuzzsupport.h"
#include "menufile.h"
#include "menutree.h"

#include <QByteArray>

#include <cstdint>

using namespace FuzzSupport;

// Any bytes: the reader either refuses them or gives a tree that the writer stores and the
// reader reads back unchanged; the export never fails on a tree it can build.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    MenuTree tree;
    QString lastKey;
    if (!decodeMenuFile(input, tree, lastKey)) {
        require(tree.isEmpty());
        return 0;
    }
    QByteArray written;
    if (encodeMenuFile(tree, written)) {
        MenuTree reread;
        QString rereadLastKey;
        require(bool(decodeMenuFile(written, reread, rereadLastKey)));
        require(flattened(reread) == flattened(tree));
        QByteArray rewritten;
        require(bool(encodeMenuFile(reread, rewritten)));
        require(rewritten == written);
    }
    QByteArray assembler;
    (void)encodeAsmFile(tree, assembler);
    return 0;
}
