#pragma once

#include "entryfindings.h"
#include "recordblocks.h"
#include "showntexts.h"

#include <QObject>
#include <QString>

#include <map>
#include <unordered_map>
#include <vector>

class MenuNode;
class MenuTree;

// The findings of every node of a tree, kept up to date from the tree's change signals: an edit
// re-checks the entries it changed, the menus they stand in, and the routines whose value a
// changed number of menus turns into a menu or back; never the whole tree. The counts are kept
// for every node; the messages are built when a node's findings are asked for.
class Findings : public QObject
{
    Q_OBJECT

public:
    // displayWidth: the device display's width in bytes, 0 checks no width.
    explicit Findings(MenuTree &tree, int displayWidth = 0, QObject *parent = nullptr);
    ~Findings() override;

    void setDisplayWidth(int displayWidth);
    // The display's character set: its characters shown as others are warnings, those it lacks
    // errors.
    void setCharset(DisplayCharset charset);
    int displayWidth() const { return m_displayWidth; }

    int errorCount() const { return m_errors; }
    int warningCount() const { return m_warnings; }
    // "2 Fehler, 5 Warnungen".
    QString countsText() const;
    // The number of menus, the top-level menu counted.
    int menuCount() const { return m_menuCount; }

    int errorsOf(const MenuNode *node) const;
    int warningsOf(const MenuNode *node) const;
    // The findings of the nodes below node, node's own not counted: what a closed node hides.
    int errorsBelow(const MenuNode *node) const;
    int warningsBelow(const MenuNode *node) const;
    // "2 Fehler, 3 Warnungen darunter"; empty when nothing below node has a finding.
    QString belowText(const MenuNode *node) const;

    // The function text typed for node but not yet stored in it, which the export would store:
    // node is checked with it until another is given (nullptr for none).
    void setTypedFunctionText(const MenuNode *node, const QString &text);
    bool hasFindings(const MenuNode *node) const { return errorsOf(node) + warningsOf(node) > 0; }
    // The node's findings with their messages: those of its menu first when it opens the level
    // list, then its errors, then its warnings.
    std::vector<NodeFinding> findingsOf(const MenuNode *node) const;

    // The next and the previous node with a finding in pre-order, from node (the tree's start
    // when nullptr), round the end of the tree; node itself when it is the only one, nullptr
    // when there is none.
    MenuNode *nextWithFinding(const MenuNode *node) const;
    MenuNode *previousWithFinding(const MenuNode *node) const;

signals:
    // The counts of node changed, or it came to open its level list or ceased to.
    void nodeChanged(const MenuNode *node);
    void countsChanged();

private:
    struct Entry
    {
        qsizetype bytes = 0;
        quint16 errors = 0;
        quint16 warnings = 0;
        quint16 word = 0;
        bool submenu = false;
        bool hasKnownWord = false;
        bool operator==(const Entry &) const = default;
    };
    // Of the level list that a node opens.
    struct Level
    {
        qsizetype textLength = 0;
        int errors = 0;
    };
    // What the index knows of one node. The records of a tree built at once stand in
    // pre-order, as its nodes do in memory, so that "laden" walks both front to back.
    struct Record
    {
        // nullptr while the record is free.
        const MenuNode *node = nullptr;
        Entry entry;
        Level level;
        // What the nodes below it find, the errors of the level list it opens included.
        int errorsBelow = 0;
        int warningsBelow = 0;
    };

    void rebuild();
    void addAll();
    quint32 addRecord(const MenuNode *node, quint32 opener);
    const Record *recordOf(const MenuNode *node) const;
    Record *recordOf(const MenuNode *node);
    quint32 newRecord(const MenuNode *node);
    void freeRecord(Record &record);
    quint32 slotOf(const Record &record) const;
    // The level list that parent opens, the top level's for nullptr.
    Level &levelOf(const MenuNode *parent);
    Entry entryOf(const MenuNode *node) const;
    EntryCheck check(const MenuNode *node, Detail detail) const;
    int ownErrors(const Entry &entry) const { return entry.errors + int(isRoutineAsMenu(entry)); }
    // Adds to what the nodes from node up to the top find below them.
    void addBelow(const MenuNode *node, int errors, int warnings);
    int tooManySubmenusError() const;
    const MenuNode *tooManySubmenusAt() const;
    void count(const MenuNode *node, const Entry &entry, int sign);
    void countIn(Level &level, const MenuNode *node, const Entry &entry, int sign);
    void addEntry(const MenuNode *node);
    void recheckEntry(const MenuNode *node);
    void uncountEntry(const MenuNode *node);
    void countEntryAgain(const MenuNode *node);
    void addSubtree(const MenuNode *top);
    void removeSubtree(const MenuNode *top);
    void recheckLevel(const MenuNode *parent);
    void judgeLevel(const MenuNode *parent, Level &level, qsizetype entries);
    void updateMenuCount();
    void finishEdit(int errorsBefore, int warningsBefore);
    bool isRoutineAsMenu(const Entry &entry) const;

    void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void rowsRemoved(const QModelIndex &parent);
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void rowsAboutToBeMoved(const QModelIndex &from, int first, int last);
    void rowsMoved(const QModelIndex &from, const QModelIndex &to);
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    MenuTree &m_tree;
    int m_displayWidth = 0;
    DisplayCharset m_charset = DisplayCharset::Windows1252;
    // A node's record is the one its index slot names while this index holds the tree's slots,
    // else (a second index of the same tree) the one m_byNode names.
    RecordBlocks<Record> m_records;
    std::vector<quint32> m_freeRecords;
    bool m_ownsSlots = false;
    std::unordered_map<const MenuNode *, quint32> m_byNode;
    Level m_topLevel;
    // The command nodes whose routine is a word of known value, by that value.
    std::multimap<quint16, const MenuNode *> m_knownWords;
    qsizetype m_submenus = 0;
    int m_menuCount = 1;
    int m_errors = 0;
    int m_warnings = 0;
    // Between a change's two signals: the nodes being moved, the counts before the change.
    std::vector<const MenuNode *> m_moving;
    int m_errorsBefore = 0;
    int m_warningsBefore = 0;
    // While the whole index is built, what is below each node is summed once a subtree is done.
    bool m_building = false;
    const MenuNode *m_typedNode = nullptr;
    QString m_typedText;
    // The node that the export refuses a menu number, beyond the last one there is, found when
    // asked for; nullptr while not known.
    mutable const MenuNode *m_tooManyAt = nullptr;
    // What the large levels show whose entries a message has named, kept for the next message.
    mutable ShownTexts m_shown;
};

// The node's findings as the window shows them: one a line, each after "Fehler: " or
// "Warnung: "; empty without findings.
QString findingsText(const Findings &findings, const MenuNode *node);
