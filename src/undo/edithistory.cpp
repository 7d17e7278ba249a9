#include "edithistory.h"

#include "menucommands.h"
#include "editstep.h"
#include "editorstate.h"

#include <QTimer>

#include <memory>

EditHistory::EditHistory(EditorState &state, QObject *parent) : EditHistory(state, defaultNodeBudget, parent) {}

EditHistory::EditHistory(EditorState &state, qsizetype nodeBudget, QObject *parent)
    : QObject(parent), m_state(state), m_nodeBudget(nodeBudget)
{
    // Room for one step beyond the limit, so that keeping a step never allocates once the
    // edit has run.
    m_steps.reserve(stepLimit + 1);
    m_dropped.reserve(stepLimit + 1);
}

EditHistory::~EditHistory() = default;

void EditHistory::undo()
{
    if (!canUndo())
        return;
    m_steps[size_t(m_done - 1)]->undo();
    --m_done;
    emit changed();
}

void EditHistory::redo()
{
    if (!canRedo())
        return;
    m_steps[size_t(m_done)]->redo();
    ++m_done;
    emit changed();
}

void EditHistory::clear()
{
    releaseDropped();
    m_saved = isSaved() ? 0 : -1;
    m_steps.clear();
    m_done = 0;
    m_heldNodes = 0;
    emit changed();
}

void EditHistory::markUnsaved()
{
    m_saved = -1;
    emit savedChanged();
}

// The one guard of the window's commands: the file operations guard their own reading and
// writing, but the store of the typed function text and the history's own records lie outside
// those guards.
Outcome EditHistory::run(int index)
{
    const MenuCommands::Command *command = MenuCommands::find(index);
    if (command && command->recorded == MenuCommands::Recorded::Undoes)
        undo();
    else if (command && command->recorded == MenuCommands::Recorded::Redoes)
        redo();
    if (!command || !command->handler)
        return Outcome::success();
    return refusedWhenOutOfMemory([&] { return run(*command); });
}

Outcome EditHistory::run(const MenuCommands::Command &command)
{
    using MenuCommands::Recorded;
    Outcome outcome = Outcome::success();
    if (command.recorded == Recorded::AsStep) {
        perform([&] { outcome = command.handler(m_state); });
    } else {
        if (command.recorded == Recorded::FieldFirst)
            perform([this] { m_state.storeFunctionText(); });
        outcome = command.handler(m_state);
    }
    if (command.marksSaved && outcome) {
        m_saved = m_done;
        emit savedChanged();
    }
    return outcome;
}

Outcome EditHistory::runEdit(const std::function<Outcome()> &edit)
{
    return refusedWhenOutOfMemory([&] {
        Outcome outcome = Outcome::success();
        perform([&] { outcome = edit(); });
        return outcome;
    });
}

void EditHistory::selectNode(MenuNode *node)
{
    perform([this, node] { m_state.selectNode(node); });
}

bool EditHistory::rename(MenuNode *node, const QString &text)
{
    bool renamed = false;
    perform([this, node, &text, &renamed] {
        MenuTree &tree = m_state.tree();
        renamed = tree.setData(tree.indexOf(node), text);
    });
    return renamed;
}

void EditHistory::perform(const std::function<void()> &edit)
{
    releaseDropped();
    auto step = std::make_unique<EditStep>(m_state);
    if (step->perform(edit))
        push(std::move(step));
}

// A new step drops the undone ones, then the oldest while the steps are too many or hold too
// many nodes.
void EditHistory::push(std::unique_ptr<EditStep> step)
{
    if (m_saved > m_done)
        m_saved = -1;
    drop(m_done, count());
    m_heldNodes += step->heldNodeCount();
    m_steps.push_back(std::move(step));
    ++m_done;
    int oldest = 0;
    qsizetype held = m_heldNodes;
    while (count() - oldest > 1 && (count() - oldest > stepLimit || held > m_nodeBudget))
        held -= m_steps[size_t(oldest++)]->heldNodeCount();
    drop(0, oldest);
    m_done -= oldest;
    m_saved = m_saved < oldest ? -1 : m_saved - oldest;
    if (!m_dropped.empty())
        QTimer::singleShot(0, this, &EditHistory::releaseDropped);
    emit changed();
}

void EditHistory::drop(int first, int last)
{
    for (int i = first; i < last; ++i) {
        m_heldNodes -= m_steps[size_t(i)]->heldNodeCount();
        m_dropped.push_back(std::move(m_steps[size_t(i)]));
    }
    m_steps.erase(m_steps.begin() + first, m_steps.begin() + last);
}

void EditHistory::releaseDropped()
{
    m_dropped.clear();
}
