#include "menufile.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "menuwalk.h"
#include "tablecheck.h"
#include "tablerecovery.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The bytes of the file also press the keys: a hostile file walks its own menus.
void walk(const DeviceTables &tables, const QByteArray &input)
{
    MenuWalk menu(tables, DisplaySize{16, 2});
    for (qsizetype i = 0; i < std::min<qsizetype>(input.size(), 64); ++i) {
        menu.press(MenuWalk::Key(quint8(input[i]) % 4));
        require(menu.screen().size() >= 4);
    }
}

} // namespace

// Any bytes: the reader refuses them, or the check, the walk and the recovery run on the
// tables; a recovered menu file is one the reader takes, with one node per command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    DeviceTables tables;
    if (!readDeviceTables(input, tables)) {
        require(tables.menueCmd.empty() && tables.textLines.empty());
        return 0;
    }
    CheckOptions options;
    options.displayWidth = 8;
    const std::vector<Finding> findings = checkTables(tables, options);
    walk(tables, input);

    QByteArray menuFile;
    QStringList notes;
    if (!recoverMenuFile(tables, menuFile, notes))
        return 0;
    MenuTree tree;
    QString lastKey;
    require(decodeMenuFile(menuFile, tree, lastKey).ok());
    require(tree.nodeCount() == qsizetype(tables.menueCmd.size()));
    return 0;
}
