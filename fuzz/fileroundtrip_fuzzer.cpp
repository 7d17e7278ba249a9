#include "editorfiles.h"
#include "asmexport.h"
#include "fuzzsupport.h"
#include "menufile.h"
#include "editorstate.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>

using namespace FuzzSupport;

// Any bytes as the menu file, through the editor's own file operations: "laden" either
// refuses and changes nothing, or gives a tree that "export" leaves as it is and "speichern"
// writes (or refuses, keeping the file); loading the written file gives the same tree, whose
// export and save write the same bytes again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir directory;
    require(directory.isValid());
    EditorState state;
    state.startUp(directory.path());
    const QString asmFile = asmFileName(state.menuFile());
    QFile::remove(asmFile);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    writeFile(state.menuFile(), input);

    const QStringList startUp = flattened(state.tree());
    if (!loadMenuFile(state)) {
        require(flattened(state.tree()) == startUp);
        return 0;
    }
    const QStringList loaded = flattened(state.tree());
    const bool exported = bool(exportAsm(state));
    require(flattened(state.tree()) == loaded);
    require(QFile::exists(asmFile) == exported);
    const QByteArray asmBytes = fileBytes(asmFile);

    if (!saveMenuFile(state)) {
        require(fileBytes(state.menuFile()) == input);
        return 0;
    }
    const QByteArray written = fileBytes(state.menuFile());
    require(bool(loadMenuFile(state)));
    require(flattened(state.tree()) == loaded);
    if (exported) {
        require(bool(exportAsm(state)));
        require(fileBytes(asmFile) == asmBytes);
    }
    require(bool(saveMenuFile(state)));
    require(fileBytes(state.menuFile()) == written);
    require(QDir(directory.path()).entryList(QDir::Files).size() == (exported ? 2 : 1));
    return 0;
}
