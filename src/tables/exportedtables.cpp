#include "exportedtables.h"

#include "asmtablesreader.h"
#include "export/asmexport.h"
#include "tablecheck.h"

Outcome exportedTables(MenuTree &tree, QByteArray &asmBytes, DeviceTables &tables, std::vector<bool> &meantAsRoutine)
{
    if (Outcome encoded = encodeAsmFile(tree, asmBytes); !encoded)
        return encoded;
    meantAsRoutine = routinesOfExport(tree);
    return readDeviceTables(asmBytes, tables);
}
