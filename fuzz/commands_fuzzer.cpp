#include "menucommands.h"
#include "fuzzsupport.h"
#include "editorstate.h"
#include "edithistory.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>

using namespace FuzzSupport;

namespace {

// The input bytes as a program for the editor: each step is one byte that chooses what the
// user does, and the bytes that the step needs. commands.dict lists the commands' ids for
// libFuzzer's -dict.
class Program
{
public:
    Program(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_position >= m_size; }
    uint8_t next() { return atEnd() ? 0 : m_data[m_position++]; }
    QByteArrayView bytes(size_t count)
    {
        count = std::min(count, m_size - m_position);
        const QByteArrayView view(reinterpret_cast<const char *>(m_data + m_position), qsizetype(count));
        m_position += count;
        return view;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The node at a position in pre-order, or nullptr for the byte 255 and an empty tree.
MenuNode *nodeAt(const MenuTree &tree, uint8_t position)
{
    if (position == 255 || tree.isEmpty())
        return nullptr;
    const qsizetype wanted = position % tree.nodeCount();
    qsizetype i = 0;
    for (MenuNode *node = tree.first(); node; node = node->nextInPreOrder(), ++i) {
        if (i == wanted)
            return node;
    }
    return nullptr;
}

// Texts as typed: the bytes as Windows-1252 characters, line breaks and "|" included.
QString typedText(Program &program)
{
    const QByteArrayView bytes = program.bytes(program.next() % 48);
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// A command's id: a length byte, then the id's characters.
QLatin1StringView commandId(Program &program)
{
    const QByteArrayView bytes = program.bytes(program.next() % 32);
    return QLatin1StringView(bytes.data(), bytes.size());
}

// Every node is reached once by the walk, under its own key, and its parent and row say
// where it stands.
void checkTree(const MenuTree &tree)
{
    QSet<const MenuNode *> reached;
    QSet<QString> keys;
    for (MenuNode *node = tree.first(); node; node = node->nextInPreOrder()) {
        require(!reached.contains(node));
        reached.insert(node);
        require(!keys.contains(node->key()));
        keys.insert(node->key());
        require(tree.find(node->key()) == node);
        const MenuNode *parent = node->parent();
        require((parent ? parent->childAt(node->row()) : tree.topLevelAt(node->row())) == node);
        require(reached.size() <= tree.nodeCount());
    }
    require(reached.size() == tree.nodeCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir directory;
    require(directory.isValid());
    EditorState state;
    state.startUp(directory.path());
    QFile::remove(state.menuFile());
    QAbstractItemModelTester tester(&state.tree(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EditHistory history(state);

    constexpr qsizetype maxNodes = 300;
    Program program(data, size);
    while (!program.atEnd()) {
        MenuTree &tree = state.tree();
        switch (program.next() % 9) {
        case 0:
            state.setSelectedNode(nodeAt(tree, program.next()));
            break;
        case 1: {
            // A popup item by its id, so that a seed keeps its meaning when rows are added;
            // an id no row has, the hidden item's and the window's own do nothing here.
            const MenuCommands::Command *command = MenuCommands::find(commandId(program));
            if (command && (command->index != MenuCommands::Insert || tree.nodeCount() < maxNodes))
                (void)history.run(command->index);
            break;
        }
        case 2:
            if (MenuNode *node = nodeAt(tree, program.next()))
                (void)history.rename(node, typedText(program));
            break;
        case 3:
            state.setFunctionText(typedText(program));
            break;
        case 4:
            if (MenuNode *node = nodeAt(tree, program.next()))
                history.selectNode(node);
            break;
        case 5:
            history.undo();
            break;
        case 6:
            history.redo();
            break;
        case 7: {
            // The menu file changes under the editor, as another program may change it.
            const uint8_t length = program.next();
            writeFile(state.menuFile(), program.bytes(length));
            break;
        }
        case 8:
            QFile::remove(state.menuFile());
            break;
        }
        checkTree(state.tree());
    }
    return 0;
}
