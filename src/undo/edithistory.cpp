#include "edithistory.h"

#include "editor/menucommands.h"
#include "editstep.h"
#include "export/asmexport.h"
#include "menufile/menufile.h"
#include "model/editorstate.h"

#include <memory>

EditHistory::EditHistory(EditorState &state, QObject *parent) : QObject(parent), m_state(state)
{
    m_stack.setUndoLimit(stepLimit);
}

// The one guard of the window's commands: the file operations guard their own reading and
// writing, but the store of the typed function text and the history's own records lie outside
// those guards.
Outcome EditHistory::run(int index)
{
    return refusedWhenOutOfMemory([&] { return runCommand(index); });
}

Outcome EditHistory::runCommand(int index)
{
    using namespace MenuCommands;
    Outcome outcome = Outcome::success();
    switch (index) {
    case Insert:
        perform(QStringLiteral("einfügen"), [this] { insert(m_state); });
        break;
    case Delete:
        perform(QStringLiteral("löschen"), [this] { deleteSelected(m_state); });
        break;
    case Indent:
        perform(QStringLiteral("einrücken"), [this] { indent(m_state); });
        break;
    case Outdent:
        perform(QStringLiteral("ausrücken"), [this] { outdent(m_state); });
        break;
    case Load:
        perform(QStringLiteral("laden"), [this, &outcome] { outcome = LoadMenuFile(m_state); });
        break;
    case Save:
    case Export:
        // The function text typed last reaches the tree as a step of its own; the file
        // itself changes no content.
        perform(QStringLiteral("Funktion"), [this] { m_state.storeFunctionText(); });
        outcome = index == Save ? SaveMenuFile(m_state) : ExportAsm(m_state);
        break;
    default:
        outcome = MenuCommands::run(m_state, index);
        break;
    }
    return outcome;
}

void EditHistory::selectNode(MenuNode *node)
{
    perform(QStringLiteral("Funktion"), [this, node] { m_state.selectNode(node); });
}

bool EditHistory::rename(MenuNode *node, const QString &text)
{
    bool renamed = false;
    perform(QStringLiteral("umbenennen"), [this, node, &text, &renamed] {
        MenuTree &tree = m_state.tree();
        renamed = tree.setData(tree.indexOf(node), text);
    });
    return renamed;
}

void EditHistory::perform(const QString &name, const std::function<void()> &edit)
{
    auto step = std::make_unique<EditStep>(m_state, name);
    if (step->perform(edit))
        m_stack.push(step.release());
}
