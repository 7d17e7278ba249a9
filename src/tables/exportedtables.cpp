#include "exportedtables.h"

#include "asmtablesreader.h"
#include "asmexport.h"
#include "menutree.h"

namespace {

// Which commands of the export of tree are routines: its command nodes, in the order the
// export writes their commands.
std::vector<bool> routinesOfExport(const MenuTree &tree)
{
    std::vector<bool> routines;
    routines.reserve(size_t(tree.nodeCount()));
    std::vector<const MenuNode *> menus{tree.first()};
    for (size_t i = 0; i < menus.size() && menus[i]; ++i) {
        for (const MenuNode *node = menus[i]; node; node = node->next()) {
            routines.push_back(!node->child());
            if (node->child())
                menus.push_back(node->child());
        }
    }
    return routines;
}

} // namespace

Outcome exportedFile(MenuTree &tree, QByteArray &asmBytes, std::vector<bool> &meantAsRoutine, QStringList &walkFaults,
                     DisplayCharset charset)
{
    walkFaults.clear();
    if (Outcome encoded = encodeAsmFile(tree, asmBytes, &walkFaults, charset); !encoded)
        return encoded;
    meantAsRoutine = routinesOfExport(tree);
    return Outcome::success();
}

Outcome exportedTables(MenuTree &tree, QByteArray &asmBytes, DeviceTables &tables, std::vector<bool> &meantAsRoutine,
                       QStringList &walkFaults, DisplayCharset charset)
{
    if (Outcome exported = exportedFile(tree, asmBytes, meantAsRoutine, walkFaults, charset); !exported)
        return exported;
    const Outcome read = readDeviceTables(asmBytes, tables);
    tables.charset = charset;
    return read;
}
