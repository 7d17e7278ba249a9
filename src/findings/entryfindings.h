#pragma once

#include "displaycharset.h"
#include "tablecheck.h"

#include <QString>

#include <vector>

class MenuNode;
class MenuTree;
class ShownTexts;

// What a check finds at one entry of the menu: an error where the export refuses it or the
// device would walk it wrong, a warning where the device shows or runs what was likely not meant.
struct NodeFinding
{
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    QString message;
};

// What an index of a tree keeps of an entry's check: its counts, and what its menu's check needs.
struct EntryCounts
{
    qsizetype bytes = 0;
    int errors = 0;
    int warnings = 0;
    bool submenu = false;
    bool hasKnownWord = false;
    quint16 word = 0;
};
// The findings of one entry that its own text and function text decide, with what its menu's
// check needs of it. Errors are the export's refusals of the entry; warnings a display text
// wider than displayWidth (0 checks no width), an empty display text, a command node without a
// routine and a submenu node with a function text, which the export drops; they name the
// entry by what the device shows of it, as a check of the tables does.
struct EntryCheck : EntryCounts
{
    // Only with Detail::Messages; the counts always.
    std::vector<NodeFinding> findings;
};
// The counts of what checkEntry finds at the entry with function as its function text. Most
// entries, a display text of its own bytes and a plain routine name or none, are counted without
// the export's check, which finds nothing in them.
EntryCounts countEntry(const MenuNode *node, QStringView function, int displayWidth,
                       DisplayCharset charset = DisplayCharset::Windows1252);

// Counts spares the warnings' messages, which name the entry by its path: an index that
// keeps a tree's counts up to date builds them only when one is shown.
enum class Detail { Counts, Messages };
// For a display of a character ROM (charset), a character it lacks is the export's error and
// one it shows as another character a warning naming both. kept, where given, holds what the
// siblings of the entry's levels show, for many entries named in turn.
EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, int displayWidth, Detail detail = Detail::Messages,
                      DisplayCharset charset = DisplayCharset::Windows1252, ShownTexts *kept = nullptr);
// The same with function in place of the node's function text, as one typed but not yet stored.
EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, QStringView function, int displayWidth,
                      Detail detail = Detail::Messages, DisplayCharset charset = DisplayCharset::Windows1252,
                      ShownTexts *kept = nullptr);

// The findings of the level list that first opens which depend on the whole list: too many
// entries, too long a text. textLength counts each entry's bytes and its closing 00h.
std::vector<NodeFinding> checkLevelAsMenu(const MenuTree &tree, const MenuNode *first, qsizetype textLength);

// The finding of a command node whose routine, a word of known value, is not above menuCount,
// the number of menus: the only finding that depends on the whole tree.
bool isRoutineAsMenu(quint16 word, int menuCount);
NodeFinding routineAsMenuFinding(const MenuNode *node, quint16 word, int menuCount);
NodeFinding routineAsMenuFinding(const MenuNode *node, QStringView function, quint16 word, int menuCount);

// A whole level list checked at once, each node with its findings in sibling order; the findings
// of the list as a menu belong to its first node. menuCount is the number of menus of the tree.
struct LevelFindings
{
    struct Entry
    {
        const MenuNode *node;
        std::vector<NodeFinding> findings;
    };
    std::vector<Entry> entries;
};
LevelFindings checkLevel(const MenuTree &tree, const MenuNode *first, int displayWidth, int menuCount,
                         DisplayCharset charset = DisplayCharset::Windows1252, ShownTexts *kept = nullptr);

// Every level list of the tree checked, in the order the export writes the menus: the top level,
// then the menus in the order their submenu nodes are numbered.
std::vector<LevelFindings> checkMenu(const MenuTree &tree, int displayWidth,
                                     DisplayCharset charset = DisplayCharset::Windows1252);

// The same as the findings of a check of the tables, in the order of the menus, without lines:
// what `menu2asm --check` reports for a menu file that the export writes.
std::vector<Finding> menuFileFindings(const MenuTree &tree, int displayWidth,
                                      DisplayCharset charset = DisplayCharset::Windows1252);
