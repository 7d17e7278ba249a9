#pragma once

// Makes MenuTreeView known to screen readers as a tree whose children are the rows shown,
// the way a QTreeView is: each row a tree item with the node's text and its states. Safe to
// call more than once.
void installMenuTreeAccessibility();

class QAccessibleEvent;

// Whether the view tells accessibility clients of its changes: while one listens
// (QAccessible::isActive()), or while a listener of the view's own is installed.
bool menuTreeAnnounces();
// Tells the accessibility clients, and the listener if there is one, of a change in the view.
void announceMenuTreeChange(QAccessibleEvent &event);
// A listener hears what the view announces even on a platform without accessibility of its
// own, as a test on the offscreen platform needs; nullptr removes it.
using MenuTreeListener = void (*)(QAccessibleEvent *event);
void setMenuTreeListener(MenuTreeListener listener);
