#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class EditorState;
class MenuNode;
class MenuTree;

// Checks of the edit history: what an edit must bring back, and a replay of the edits left
// in the history on another editor, to compare the end result with.
namespace EditReplay {

// The tree in pre-order with keys and function texts. The menu numbers in the tags are the
// export's scratch, which every export writes afresh before it reads them: no content.
QStringList contentOf(const MenuTree &tree);
// The content, the saved file, the field, the current node and the last key issued.
QStringList pictureOf(const EditorState &state);

// Makes the node current as a click does, storing nothing into the node shown before.
void makeCurrent(EditorState &state, MenuNode *node);

enum class Action { Command, Rename, Click };

// One edit that added a step, with what it needs from the editor state to be made again on
// another editor: keys name the nodes there, since undo and redo keep them.
struct RecordedStep
{
    Action action = Action::Command;
    int index = 0;            // Command: the popup item
    QString selected;         // the selected node, as the edit found it
    QString current;          // the current node, when it is in the tree
    QString field;            // the field's text
    QString argument;         // Rename: the new text; Click: the clicked node
    bool hasMenuFile = false; // Command "laden": whether the file is there,
    QByteArray menuFile;      // and its bytes
};

// The picture an undo of the step leaves, given the picture before it: all of it, but for a
// step that stored the field (a click, "speichern", "export"), the field shows the function
// text the current node holds again instead of the text that was stored.
QStringList pictureAfterUndo(const RecordedStep &step, const QStringList &before);

// The steps on the history's stack and those undone, each with the picture before and after
// it, kept as the history keeps them.
class StepLog
{
public:
    // A new step drops the undone ones.
    void recordStep(const RecordedStep &step, const QStringList &before, const QStringList &after);
    // The picture the editor must show after an undo, and after a redo.
    QStringList undoStep();
    QStringList redoStep();
    // The history dropped its oldest steps until it kept this many, all of them done.
    void keepNewest(int stepCount);
    const QList<RecordedStep> &steps() const { return m_done; }

private:
    struct Entry
    {
        RecordedStep step;
        QStringList before;
        QStringList after;
    };
    QList<RecordedStep> m_done;
    QList<Entry> m_doneEntries;
    QList<Entry> m_undone;
};

// The editor state an edit finds now, for a step of this kind.
RecordedStep stepFrom(const EditorState &state, Action action);
// Makes the recorded edits, none undone, on an editor that started like the other, through
// the commands without a history.
void replay(EditorState &state, const QList<RecordedStep> &steps);

} // namespace EditReplay
