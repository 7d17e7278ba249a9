#pragma once

#include "menutree.h"
#include "outcome.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

QT_BEGIN_NAMESPACE
class QDropEvent;
class QMimeData;
QT_END_NAMESPACE

class DropLine;
class EditHistory;
class EditorState;
class MenuTreeView;

// Drag and drop of entries in the tree with the mouse. A drag carries the node's subtree as
// the clipboard does (plain text in the menu file's line form, and the program's own type),
// and says which window and node it comes from. A drop lands before or after a row (a line
// shows where) or onto it (a frame: the last child); in the window it came from it moves the
// node with its keys and tags, with Ctrl held it copies it with fresh keys, and a drop onto
// the node itself or into its own subtree is refused. From another editor window, or text
// from any program, it is copied in as a paste would be. Each drop is one step of the history.
// Near the top and bottom edge the tree scrolls; a closed entry hovered for a moment opens.
class TreeDragDrop : public QObject
{
    Q_OBJECT

public:
    // The drag's own type: which window (the process and this object) and which node.
    static constexpr char sourceMimeType[] = "application/x-menueditor-drag";

    TreeDragDrop(MenuTreeView *view, EditorState &state, EditHistory &history,
                 std::function<void(const QString &)> showFailure, QObject *parent = nullptr);
    ~TreeDragDrop() override;

    // Where a drop at point of the viewport lands: the target node (nullptr below the last
    // row: the end of the top level) and the place.
    struct Landing
    {
        MenuNode *target = nullptr;
        MenuTree::Place place = MenuTree::Place::LastChild;
    };
    Landing landingAt(const QPoint &point) const;

    // What a drag of the node carries.
    QMimeData *mimeDataOf(const MenuNode *node) const;

    static constexpr int autoOpenDelay = 700;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The node of this window the data carries for a move, or nullptr.
    MenuNode *ownNodeIn(const QMimeData *data) const;
    // The action a drop of data at point takes: move, copy, or none where it is refused.
    Qt::DropAction actionFor(const QDropEvent *event) const;
    void startDrag(MenuNode *node);
    void dragMove(QDropEvent *event);
    void drop(QDropEvent *event);
    void endHover();
    void autoScroll();

    MenuTreeView *m_view;
    EditorState &m_state;
    EditHistory &m_history;
    std::function<void(const QString &)> m_showFailure;
    DropLine *m_line = nullptr;
    QPoint m_pressPoint;
    bool m_pressedOnNode = false;
    QTimer m_autoOpen;
    QTimer m_scroll;
    QPoint m_hover;
    int m_hoverRow = -1;
};
