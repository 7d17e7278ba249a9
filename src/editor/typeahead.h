#pragma once

#include <QString>

#include <vector>

class MenuNode;

// Typing the start of a node's text in the tree goes to the next shown node with it, as in a
// file manager: letters typed in quick succession make one word, searched from the current
// row on; a letter typed again and again steps through the nodes that start with it. How
// quick is quick is the view's to say, so that this part runs the same without a clock.
class TypeAhead
{
public:
    // The row to go to for the text typed, among the shown rows; continued when it came within
    // the keyboard's input interval after the text typed before. currentRow is -1 with no
    // current node. -1 when no row matches or nothing is typed.
    int rowFor(const QString &typed, bool continued, int currentRow, const std::vector<MenuNode *> &rows);

private:
    QString m_word;
};
