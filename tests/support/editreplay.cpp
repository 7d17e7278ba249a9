/*
 * Turns an editor state into lines of text that can be compared, predicts those lines for undo and
 * redo, and repeats recorded steps on a state. A step is captured with stepFrom before its action
 * runs, and StepLog keeps it with the pictures from before and after. Replaying finds nodes again
 * by key, so it works on a different tree with the same keys.
 */
#include "editreplay.h"

#include "menucommands.h"
#include "menufile.h"
#include "editorstate.h"
#include "nodetag.h"
#include "testfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace EditReplay {

// Selecting a node stores the field into the node left behind, so the field is first set back to
// what that node holds; an edit still in the field would otherwise end up there.
void makeCurrent(EditorState &state, MenuNode *node)
{
    if (const MenuNode *shown = state.currentNode())
        state.setFunctionText(functionTextOf(shown));
    state.selectNode(node);
}

QStringList contentOf(const MenuTree &tree)
{
    QStringList lines;
    tree.forEachNode([&](MenuNode *node) {
        lines.append(QString(2 * node->level(), u' ') + u'[' + node->key() + u"] "_qs + node->text() + u" |"_qs
                     + functionTextOf(node));
    });
    return lines;
}

QStringList pictureOf(const EditorState &state)
{
    QStringList picture = contentOf(state.tree());
    QByteArray saved;
    const Outcome encoded = encodeMenuFile(state.tree(), saved);
    // The encoded bytes go in as hex, so a difference in the saved file shows up even when the
    // node lines agree; if encoding fails, its message takes their place.
    picture.append(u"saved: "_qs + (encoded ? QString::fromLatin1(saved.toHex()) : encoded.message()));
    picture.append(u"field: "_qs + state.functionText());
    const MenuNode *current = state.currentNode();
    picture.append(u"current: "_qs + (current ? current->key() : state.hasCurrentNode() ? u"(gone)"_qs : u"(none)"_qs));
    picture.append(u"last key: "_qs + state.lastKey());
    return picture;
}

// A new step ends the chance of redoing older ones. The steps and their entries are kept at equal
// length, which undoing, redoing and trimming depend on.
void StepLog::recordStep(const RecordedStep &step, const QStringList &before, const QStringList &after)
{
    m_done.append(step);
    m_doneEntries.append({step, before, after});
    m_undone.clear();
}

namespace {

bool storesTheField(const RecordedStep &step)
{
    if (step.action != Action::Command)
        return step.action == Action::Click;
    const MenuCommands::Command *command = MenuCommands::find(step.index);
    return command && command->recorded == MenuCommands::Recorded::FieldFirst;
}

// The picture before a step that stored the field, as its undo leaves it: the field shows the
// function text that the current node holds again, not the text that was stored.
QStringList withFieldOfCurrentNode(QStringList picture)
{
    const qsizetype currentLine = picture.indexOf(QRegularExpression(u"current: .*"_qs));
    const qsizetype fieldLine = picture.indexOf(QRegularExpression(u"field: .*"_qs));
    Q_ASSERT(currentLine >= 0 && fieldLine >= 0);
    // Dropping the nine characters of "current: " leaves the key. The closing bracket keeps ".1"
    // from matching ".1.2", and "(none)" or "(gone)" normally matches no node line, which leaves
    // the field as it was.
    const QString node = u'[' + picture.at(currentLine).sliced(9) + u"] "_qs;
    for (qsizetype i = 0; i < fieldLine; ++i) {
        const QString &line = picture.at(i);
        if (QStringView(line).trimmed().startsWith(node)) {
            picture[fieldLine] = u"field: "_qs + line.sliced(line.indexOf(u'|') + 1);
            break;
        }
    }
    return picture;
}

} // namespace

QStringList pictureAfterUndo(const RecordedStep &step, const QStringList &before)
{
    return storesTheField(step) ? withFieldOfCurrentNode(before) : before;
}

// Needs at least one step done. The entry moves over whole, so a later redo still has both
// pictures.
QStringList StepLog::undoStep()
{
    m_done.removeLast();
    m_undone.append(m_doneEntries.takeLast());
    const Entry &undone = m_undone.last();
    return pictureAfterUndo(undone.step, undone.before);
}

QStringList StepLog::redoStep()
{
    m_doneEntries.append(m_undone.takeLast());
    m_done.append(m_doneEntries.last().step);
    return m_doneEntries.last().after;
}

// Drops the oldest steps: with 12 done and 10 to keep, the first 2 go. stepCount must not exceed
// the steps done, or the number to remove turns negative.
void StepLog::keepNewest(int stepCount)
{
    Q_ASSERT(m_undone.isEmpty());
    const qsizetype dropped = m_done.size() - stepCount;
    m_done.remove(0, dropped);
    m_doneEntries.remove(0, dropped);
}

// Call it before the action runs. Nodes are noted by key, empty for none; index and argument are
// left for the caller to fill in.
RecordedStep stepFrom(const EditorState &state, Action action)
{
    RecordedStep step;
    step.action = action;
    const MenuNode *selected = state.selectedNode();
    const MenuNode *current = state.currentNode();
    step.selected = selected ? selected->key() : QString();
    step.current = current ? current->key() : QString();
    step.field = state.functionText();
    step.hasMenuFile = QFile::exists(state.menuFile());
    if (step.hasMenuFile)
        step.menuFile = TestFiles::readBytes(state.menuFile());
    return step;
}

void replay(EditorState &state, const QList<RecordedStep> &steps)
{
    MenuTree &tree = state.tree();
    for (const RecordedStep &step : steps) {
        if (!step.current.isEmpty())
            makeCurrent(state, tree.find(step.current));
        // Comes after makeCurrent, which overwrites the field.
        state.setFunctionText(step.field);
        state.setSelectedNode(step.selected.isEmpty() ? nullptr : tree.find(step.selected));
        switch (step.action) {
        case Action::Command:
            // Loading depends on the file on disk, so it is first put back as recorded, or removed
            // if there was none.
            if (step.index == MenuCommands::Load) {
                if (!step.hasMenuFile)
                    QFile::remove(state.menuFile());
                else
                    TestFiles::writeBytes(state.menuFile(), step.menuFile);
            }
            (void)MenuCommands::run(state, step.index);
            break;
        case Action::Rename:
            // A failing QVERIFY leaves only this function: the remaining steps are skipped, but
            // the caller carries on.
            QVERIFY(tree.setData(tree.indexOf(tree.find(step.selected)), step.argument));
            break;
        case Action::Click:
            state.selectNode(tree.find(step.argument));
            break;
        }
    }
}

} // namespace EditReplay
