#pragma once

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

class MenuNode;
class MenuTree;

// A display text of printable ASCII and Latin-1 without an apostrophe: its characters are its
// Windows-1252 bytes, one each, the export writes it as it stands, and the device shows it as
// it is.
bool isItsOwnBytes(QStringView display);

// The display text of a node text (displayText) where it is its own bytes, found in one pass over
// the text; nullopt where it is not.
std::optional<QStringView> ownBytesDisplayText(const QString &text);

// What the device shows of the entry: the bytes its display text assembles to, or the text as
// typed where the export refuses it.
QString shownText(const MenuNode *node);

// Whether the entry's shown text is empty or a sibling shows the same. A level of many entries
// keeps, from its first question on, a hash of what each entry shows, kept up to date: a question
// on a menu of thousands, after a rename too, reads a row of numbers in place of the entries'
// texts. Whoever keeps it across edits tells it of each edit.
class ShownTexts
{
public:
    bool isAmbiguous(const MenuTree &tree, const MenuNode *node);
    // The same for one question alone: the level walked, nothing kept.
    static bool isAmbiguousUnkept(const MenuTree &tree, const MenuNode *node);

    // After the texts of node changed.
    void textChanged(const MenuNode *node);
    // Before or after entries of the level list that parent opens (nullptr: the top level) are
    // added, removed or moved.
    void levelChanged(const MenuNode *parent);
    // Before top is removed with the nodes below it.
    void subtreeRemoved(const MenuNode *top);
    void clear() { m_levels.clear(); }

private:
    // By level, the hash of what each of its entries shows, by row.
    std::unordered_map<const MenuNode *, std::vector<quint32>> m_levels;
};
