#include "editorfiles.h"
#include "asmexport.h"
#include "menufile.h"
#include "editorstate.h"
#include "menutree.h"
#include "nodetag.h"
#include "textfilewriter.h"
#include "edithistory.h"
#include "menucommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

// Runs one file operation of the editor in a process of its own, so that a test can run it
// as another user or kill it while it writes:
//     faulthelper save|export|load DIRECTORY NODES [TEXTLENGTH]
//         prints the outcome's message; exit 0 done, 1 refused, 3 the tree changed although
//         the operation was refused; with TEXTLENGTH every node text is that many "x";
//     faulthelper save-unstorable DIRECTORY NODES
//         the same as save, but the function text of the file's last entry has a character
//         that the menu file cannot hold;
//     faulthelper history-save|history-export DIRECTORY NODES TEXTLENGTH
//         the same through the window's history of edits, with the first node selected and
//         TEXTLENGTH characters typed into the function field; exit 3 also when a step was
//         left behind;
//     faulthelper versions-menu|versions-asm DIRECTORY NODES
//         writes the menu file or the assembler file of two slightly different menus of NODES
//         entries, as the files 0 and 1 in DIRECTORY;
//     faulthelper rewrite DIRECTORY FILE
//         replaces FILE by the files 0 and 1 of DIRECTORY in turns, for ever, printing
//         "schreibt" before each write.
namespace {

void buildMenu(MenuTree &tree, int nodeCount, const QString &variant, qsizetype textLength = 0)
{
    constexpr int entriesPerMenu = 8;
    std::vector<MenuNode *> nodes;
    nodes.reserve(size_t(nodeCount));
    QString key;
    for (int i = 0; i < nodeCount; ++i) {
        key = nextKey(key);
        const QString text = textLength > 0 ? QString(textLength, u'x')
                                            : QStringLiteral("Menüpunkt %1%2").arg(i).arg(variant);
        MenuNode *node = i < entriesPerMenu ? tree.addTopLevel(key, text)
                                            : tree.addChildTo(nodes[size_t(i / entriesPerMenu - 1)], key, text);
        if (i % 3 != 0)
            setFunctionTextOf(tree, node, QStringLiteral("Routine%1").arg(i));
        nodes.push_back(node);
    }
}

// Texts by their hash, so that the snapshot of a huge text needs no memory of its own.
QStringList snapshot(const MenuTree &tree)
{
    QStringList lines;
    tree.forEachNode([&](MenuNode *node) {
        lines.append(QStringLiteral("%1 %2 %3 %4")
                         .arg(node->key())
                         .arg(node->level())
                         .arg(qHash(node->text()))
                         .arg(qHash(functionTextOf(node))));
    });
    return lines;
}

// A typed function text beyond every allocation limit: it lies outside the heap, so only the
// copies that storing it makes are allocated.
QString hugeTypedText(qsizetype length)
{
    static char16_t characters[8 * 1024 * 1024];
    Q_ASSERT(length <= qsizetype(std::size(characters)));
    std::fill_n(characters, length, u'f');
    return QString::fromRawData(reinterpret_cast<const QChar *>(characters), length);
}

int runThroughHistory(EditorState &state, int command, qsizetype typedLength)
{
    EditHistory history(state);
    state.setSelectedNode(state.tree().first());
    state.selectNode(state.tree().first());
    state.setFunctionText(hugeTypedText(typedLength));
    const QStringList before = snapshot(state.tree());
    const Outcome outcome = history.run(command);
    std::puts(outcome.message().toUtf8().constData());
    if (outcome)
        return 0;
    return snapshot(state.tree()) == before && history.count() == 0 ? 1 : 3;
}

int writeVersions(const QString &directory, int nodeCount, bool assembler)
{
    for (int i = 0; i < 2; ++i) {
        MenuTree tree;
        buildMenu(tree, nodeCount, i == 0 ? QString() : QStringLiteral(" neu"));
        QByteArray bytes;
        const Outcome encoded = assembler ? encodeAsmFile(tree, bytes) : encodeMenuFile(tree, bytes);
        if (!encoded || !writeFileAtomically(directory + u'/' + QString::number(i), bytes))
            return 1;
    }
    return 0;
}

int rewriteForEver(const QString &directory, const QString &path)
{
    QByteArray versions[2];
    for (int i = 0; i < 2; ++i) {
        QFile file(directory + u'/' + QString::number(i));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        versions[i] = file.readAll();
    }
    for (int i = 0;; i = 1 - i) {
        std::puts("schreibt");
        std::fflush(stdout);
        if (!writeFileAtomically(path, versions[i]))
            return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return 2;
    const QString mode = arguments[1];
    if (mode == u"rewrite")
        return rewriteForEver(arguments[2], arguments[3]);
    const int nodeCount = arguments[3].toInt();
    if (mode.startsWith(u"versions-"))
        return writeVersions(arguments[2], nodeCount, mode == u"versions-asm");
    EditorState state;
    state.startUp(arguments[2]);

    state.tree().clear();
    if (mode.startsWith(u"history-")) {
        buildMenu(state.tree(), nodeCount, QString());
        return runThroughHistory(state, mode == u"history-save" ? MenuCommands::Save : MenuCommands::Export,
                                 arguments[4].toLongLong());
    }
    buildMenu(state.tree(), nodeCount, QString(), arguments.size() == 5 ? arguments[4].toLongLong() : 0);
    if (mode == u"save-unstorable") {
        MenuNode *last = state.tree().first();
        while (MenuNode *next = last->nextInPreOrder())
            last = next;
        setFunctionTextOf(state.tree(), last, QStringLiteral("Aus ☺"));
    }
    const QStringList before = snapshot(state.tree());
    Outcome outcome = Outcome::success();
    if (mode == u"save" || mode == u"save-unstorable")
        outcome = saveMenuFile(state);
    else if (mode == u"export")
        outcome = exportAsm(state);
    else if (mode == u"load")
        outcome = loadMenuFile(state);
    else
        return 2;
    std::puts(outcome.message().toUtf8().constData());
    if (outcome)
        return 0;
    return snapshot(state.tree()) == before ? 1 : 3;
}
