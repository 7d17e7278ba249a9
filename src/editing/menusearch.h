#pragma once

#include <QString>
#include <QStringView>

#include <array>

class EditorState;
class MenuNode;
class MenuTree;

// Find and replace over the entry texts and the function texts. A match ignores case and
// nothing else: "Ä" matches "ä", but "ä" never "a", nor "ss" "ß".
namespace MenuSearch {

// What is searched for, folded once for the many texts it is compared with.
class Needle
{
public:
    explicit Needle(QStringView text);
    bool isEmpty() const { return m_folded.isEmpty(); }
    bool isIn(QStringView text) const;
    // How often it stands in text, matches not overlapping, counted from the start.
    qsizetype countIn(QStringView text) const;
    // text with every match replaced.
    QString replacedIn(QStringView text, QStringView replacement) const;

private:
    qsizetype indexIn(QStringView text, qsizetype from) const;

    QString m_folded;
    // The units that fold to the first one of the needle, a few at most (k, K and the Kelvin
    // sign), compared straight instead of looking every unit of a text up; empty when there are
    // more of them.
    std::array<char16_t, 4> m_firstUnits{};
    bool m_firstUnitsKnown = false;
};

// Whether the entry text or the function text of node holds the needle.
bool matches(const MenuNode *node, const Needle &needle);

enum class Direction { Forward, Backward };

// The first node in pre-order (Backward: in reverse pre-order) that matches, from `from` on
// and round the end of the tree; `from` itself first when includeFrom (the bar's first match
// as the user types), last otherwise (the next match, F3). A null from starts at the first
// node (Backward: the last). nullptr when no node matches or the needle is empty.
MenuNode *find(const MenuTree &tree, const Needle &needle, const MenuNode *from, Direction direction, bool includeFrom);

// "3 von 17": the place of current among the matching nodes in pre-order, from 1 (0 when
// current does not match), and how many nodes match.
struct Count
{
    qsizetype index = 0;
    qsizetype total = 0;
};
Count count(const MenuTree &tree, const Needle &needle, const MenuNode *current);

// What "alle ersetzen" changed: the function texts, and the matches replaced in them.
struct Replaced
{
    qsizetype entries = 0;
    qsizetype matches = 0;
};
// Every match in the function texts replaced, as one edit of the tree; the views hear of the
// changed tags in runs of siblings. An empty needle changes nothing.
Replaced replaceInFunctionTexts(MenuTree &tree, const Needle &needle, QStringView replacement);
// The same on the editor's state: the function text typed last is stored first, as a click
// stores it, and the field then shows the current node's function text as replaced.
Replaced replaceAll(EditorState &state, const Needle &needle, QStringView replacement);

} // namespace MenuSearch
