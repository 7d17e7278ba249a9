#pragma once

#include <QString>
#include <QStringList>

class MenuTree;

// Trees in tests are written as text lines: two spaces of indentation a level, the node
// text, and " |" with the function text when the node has a tag:
//     Start
//       Info |ShowInfo
//       Einstellungen
namespace TreeText {

enum class Keys { Hidden, Shown };

// The tree in pre-order, one line a node; with Keys::Shown each line starts with
// "[key] " after the indentation.
QStringList flatten(const MenuTree &tree, Keys keys = Keys::Hidden);

// Adds the nodes of the lines to tree, with the keys .1, .2, .3 ... in line order.
// Returns the last key issued.
QString build(MenuTree &tree, const QStringList &lines);

} // namespace TreeText
