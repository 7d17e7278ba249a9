#include "editorstate.h"

#include "nodetag.h"

#include <QDir>

// m_selection points into m_tree, so m_tree must stay declared before it.
EditorState::EditorState(QObject *parent) : QObject(parent), m_selection(&m_tree) {}

QString menuFileIn(const QString &directory)
{
    return QDir::toNativeSeparators(directory) + QDir::separator() + QStringLiteral("Menü.txt");
}

void EditorState::startUp(const QString &programDirectory)
{
    startUp(MenuFilePath{menuFileIn(programDirectory)});
}

void EditorState::startUp(const MenuFilePath &menuFile)
{
    m_menuFile = menuFile.path;
    const MenuNode *start = m_tree.addTopLevel(QStringLiteral(".1"), QStringLiteral("Start"));
    Q_ASSERT(start);
    m_lastKey = QStringLiteral(".1");
    setFunctionText(QString());
    m_menuFileSeen.reset();
}

void EditorState::selectNode(MenuNode *node)
{
    // A store that would give the same function text changes nothing, not even an empty tag.
    if (MenuNode *shown = currentNode(); shown && functionTextOf(shown) != m_functionText)
        setFunctionTextOf(m_tree, shown, m_functionText);
    // The text changes for the node it belongs to: whoever follows it finds that node current.
    m_current = m_tree.indexOf(node);
    m_currentSet = true;
    setFunctionText(functionTextOf(node));
}

void EditorState::storeFunctionText()
{
    if (MenuNode *selected = selectedNode())
        selectNode(selected);
}

MenuNode *EditorState::selectedNode() const
{
    const QModelIndexList selected = m_selection.selectedIndexes();
    return selected.isEmpty() ? nullptr : m_tree.nodeAt(selected.first());
}

void EditorState::setSelectedNode(MenuNode *node)
{
    const QModelIndex index = m_tree.indexOf(node);
    m_selection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

MenuNode *EditorState::currentNode() const
{
    return m_tree.nodeAt(m_current);
}

void EditorState::setFunctionText(const QString &text)
{
    // An equal text emits no signal, so a listener that writes it back cannot loop.
    if (m_functionText == text)
        return;
    m_functionText = text;
    emit functionTextChanged(m_functionText);
}

QString EditorState::issueKey()
{
    m_lastKey = nextKey(m_lastKey);
    return m_lastKey;
}

QString EditorState::issueFreeKey()
{
    QString key = issueKey();
    while (m_tree.find(key))
        key = issueKey();
    return key;
}

EditorState::Snapshot EditorState::snapshot() const
{
    return {m_functionText, m_currentSet, currentNode(), selectedNode(), m_lastKey};
}

void EditorState::restore(const Snapshot &snapshot)
{
    Q_ASSERT(!snapshot.current || m_tree.contains(snapshot.current));
    Q_ASSERT(!snapshot.selected || m_tree.contains(snapshot.selected));
    m_lastKey = snapshot.lastKey;
    m_currentSet = snapshot.currentSet;
    // Set directly, as selectNode would first store the field's text in a node.
    m_current = m_tree.indexOf(snapshot.current);
    if (snapshot.selected) {
        setSelectedNode(snapshot.selected);
    } else {
        // Clearing the selection leaves the model's current index standing, hence the second call.
        m_selection.clearSelection();
        m_selection.clearCurrentIndex();
    }
    setFunctionText(snapshot.functionText);
}
