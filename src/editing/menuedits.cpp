#include "menuedits.h"

#include "editorstate.h"
#include "entryclipboard.h"
#include "menuclip.h"
#include "menucommands.h"

namespace {

using Place = MenuTree::Place;

const QString emptyEntryText = QStringLiteral("leer");

// Nothing selected: the end of the top level, whatever the place.
Outcome pasteAt(EditorState &state, Place place)
{
    MenuOutline outline;
    if (Outcome read = MenuEdits::readClipboard(state.clipboard(), outline); !read)
        return read;
    MenuNode *selected = state.selectedNode();
    MenuEdits::insertEntries(state, outline, selected, selected ? place : Place::LastChild);
    return Outcome::success();
}

} // namespace

namespace MenuEdits {

Outcome insertAfterSelected(EditorState &state)
{
    MenuNode *selected = state.selectedNode();
    MenuNode *added = state.tree().addAt(selected, selected ? Place::After : Place::LastChild, state.issueFreeKey(),
                                         emptyEntryText);
    Q_ASSERT(added);
    state.setSelectedNode(added);
    return Outcome::success();
}

Outcome moveSelectedUp(EditorState &state)
{
    if (MenuNode *selected = state.selectedNode())
        state.tree().moveUp(selected);
    return Outcome::success();
}

Outcome moveSelectedDown(EditorState &state)
{
    if (MenuNode *selected = state.selectedNode())
        state.tree().moveDown(selected);
    return Outcome::success();
}

Outcome duplicateSelected(EditorState &state)
{
    if (const MenuNode *selected = state.selectedNode())
        copyNode(state, selected, const_cast<MenuNode *>(selected), Place::After);
    return Outcome::success();
}

Outcome copySelected(EditorState &state)
{
    if (const MenuNode *selected = state.selectedNode())
        copyToClipboard(state.clipboard(), selected);
    return Outcome::success();
}

Outcome cutSelected(EditorState &state)
{
    if (state.selectedNode()) {
        (void)copySelected(state);
        return MenuCommands::find(MenuCommands::Delete)->handler(state);
    }
    return Outcome::success();
}

Outcome pasteAfterSelected(EditorState &state)
{
    return pasteAt(state, Place::After);
}

Outcome pasteIntoSelected(EditorState &state)
{
    return pasteAt(state, Place::LastChild);
}

Outcome readClipboard(const EntryClipboard &clipboard, MenuOutline &outline)
{
    const QByteArray privateForm = clipboard.privateForm();
    if (!privateForm.isEmpty())
        return MenuClip::readPrivateForm(privateForm, outline);
    return MenuClip::readPastedText(clipboard.plainText(), outline);
}

void copyToClipboard(EntryClipboard &clipboard, const MenuNode *first, int count)
{
    const MenuOutline outline = MenuOutline::of(first, count);
    QString text;
    if (!MenuClip::plainText(outline, text))
        text = QString();
    clipboard.setEntries(text, MenuClip::privateForm(outline));
}

bool moveNode(EditorState &state, MenuNode *node, MenuNode *target, Place place)
{
    if (!state.tree().move(node, target, place))
        return false;
    state.setSelectedNode(node);
    return true;
}

MenuNode *insertEntries(EditorState &state, const MenuOutline &outline, MenuNode *target, Place place)
{
    MenuNode *first = state.tree().insertOutline(outline, target, place, [&state] { return state.issueFreeKey(); });
    if (first)
        state.setSelectedNode(first);
    return first;
}

MenuNode *copyNode(EditorState &state, const MenuNode *node, MenuNode *target, Place place)
{
    return insertEntries(state, MenuOutline::of(node), target, place);
}

} // namespace MenuEdits
