#pragma once

// Makes MenuTreeView known to screen readers as a tree whose children are the rows shown,
// the way a QTreeView is: each row a tree item with the node's text and its states. Safe to
// call more than once.
void installMenuTreeAccessibility();

class MenuTreeView;
class QAccessibleEvent;
class QItemSelection;
class QModelIndex;

// Whether the view tells accessibility clients of its changes: while one listens
// (QAccessible::isActive()), or while a listener of the view's own is installed.
bool menuTreeAnnounces();
// Tells the accessibility clients, and the listener if there is one, of a change in the view.
void announceMenuTreeChange(QAccessibleEvent &event);
// A listener hears what the view announces even on a platform without accessibility of its
// own, as a test on the offscreen platform needs; nullptr removes it.
using MenuTreeListener = void (*)(QAccessibleEvent *event);
void setMenuTreeListener(MenuTreeListener listener);

// What the view tells screen readers of its changes; each looks the row up only while they
// listen. The rows changed as a whole (after a change of the tree, with the next layout):
void announceRowsReset(MenuTreeView *view);
// The user opened or closed the node.
void announceExpandedChange(MenuTreeView *view, const QModelIndex &index);
// The node's text changed.
void announceRename(MenuTreeView *view, const QModelIndex &index);
// The findings of the current node changed: its description is read again.
void announceDescriptionChange(MenuTreeView *view, const QModelIndex &index);
// The node became the current one; heard only while the view has the focus.
void announceFocus(MenuTreeView *view, const QModelIndex &index);
// Row by row, up to a few dozen rows each way: beyond that no client follows them one by one.
void announceSelectionChange(MenuTreeView *view, const QItemSelection &selected, const QItemSelection &deselected);
