#pragma once

#include "entryclipboard.h"
#include "menutree.h"
#include "filestamp.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <optional>

// The full path of the menu file the editor works on.
struct MenuFilePath
{
    QString path;
};

// "Menü.txt" in directory, the menu file of a start-up without one named.
QString menuFileIn(const QString &directory);

// Declared with the export, which the state's users include where they need its values.
enum class DisplayCharset;

// What the window's handlers share: the menu file path, the last key issued, the node
// whose function text the "Funktion :" field shows, and the field's text itself, which
// the window only mirrors. The selection lives in a selection model over the tree that
// the window's tree view uses as its own, so everything here runs without a display.
class EditorState : public QObject
{
    Q_OBJECT

public:
    explicit EditorState(QObject *parent = nullptr);

    MenuTree &tree() { return m_tree; }
    const MenuTree &tree() const { return m_tree; }
    QItemSelectionModel *selectionModel() { return &m_selection; }

    // The window's start-up: the menu file path, the tree with the single node "Start",
    // the last key issued, an empty field. Nothing is loaded.
    void startUp(const MenuFilePath &menuFile);
    // The start-up with "Menü.txt" in programDirectory as the menu file.
    void startUp(const QString &programDirectory);

    // The node-selection step: the field's text becomes the function text of the node
    // shown so far (skipped when that node has left the tree), then the field shows
    // node's function text and node becomes the current node.
    void selectNode(MenuNode *node);
    // Runs the node-selection step for the selected node, when there is one.
    void storeFunctionText();

    // The tree's selected node, or nullptr.
    MenuNode *selectedNode() const;
    void setSelectedNode(MenuNode *node);

    // The node whose function text the field shows; nullptr before the first selection,
    // and also once that node has left the tree.
    MenuNode *currentNode() const;
    bool hasCurrentNode() const { return m_currentSet; }

    const QString &functionText() const { return m_functionText; }
    // What the user typed; changes no node until the next node-selection step.
    void setFunctionText(const QString &text);

    const QString &menuFile() const { return m_menuFile; }
    // The character set of the device's display, in whose codes "export" writes the texts.
    DisplayCharset displayCharset() const { return m_displayCharset; }
    void setDisplayCharset(DisplayCharset charset) { m_displayCharset = charset; }
    const QString &lastKey() const { return m_lastKey; }
    void setLastKey(const QString &key) { m_lastKey = key; }
    // m_lastKey becomes nextKey of itself; returns the new key.
    QString issueKey();
    // Keys issued until one is free: a loaded file that broke the order of its outline
    // numbers can make issueKey give a key that a node holds.
    QString issueFreeKey();

    // Where the entries' cut, copy and paste go: a store of the state's own until the window
    // sets the system's clipboard (nullptr: the own store again). Not owned.
    EntryClipboard &clipboard() { return m_clipboard ? *m_clipboard : m_ownClipboard; }
    void setClipboard(EntryClipboard *clipboard) { m_clipboard = clipboard; }

    // What the menu file held when it was last read or written; none while neither happened
    // since the start-up.
    const std::optional<FileStamp> &menuFileSeen() const { return m_menuFileSeen; }
    void setMenuFileSeen(const FileStamp &stamp) { m_menuFileSeen = stamp; }

    // Everything of the state but the tree, as an edit finds or leaves it: the field, the
    // current node, the selected node and the last key issued.
    struct Snapshot
    {
        QString functionText;
        bool currentSet = false;
        MenuNode *current = nullptr; // nullptr also once the current node has left the tree
        MenuNode *selected = nullptr;
        QString lastKey;
    };
    Snapshot snapshot() const;
    // The nodes the snapshot names must be in the tree.
    void restore(const Snapshot &snapshot);

signals:
    void functionTextChanged(const QString &text);

private:
    MenuTree m_tree;
    QItemSelectionModel m_selection;
    QString m_menuFile;
    QString m_lastKey;
    // Windows-1252, the first of them, until another is set.
    DisplayCharset m_displayCharset{};
    QString m_functionText;
    QPersistentModelIndex m_current;
    bool m_currentSet = false;
    std::optional<FileStamp> m_menuFileSeen;
    EntryClipboard m_ownClipboard;
    EntryClipboard *m_clipboard = nullptr;
};
