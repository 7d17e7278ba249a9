#include "menucommands.h"

#include "editorfiles.h"
#include "asmexport.h"
#include "menufile.h"
#include "editorstate.h"
#include "menuedits.h"
#include "nodetag.h"

namespace {

const QString emptyEntryText = QStringLiteral("leer");

// Keys stay unique as long as no loaded file broke the order of its outline numbers;
// one that did could hand out a key already in the tree, which the tree refuses, so
// keys are issued until one is free.
QString freshKey(EditorState &state)
{
    QString key = state.issueKey();
    while (state.tree().find(key))
        key = state.issueKey();
    return key;
}

// Whether text, without the spaces around it, reads as a node key: an optional "."
// followed by decimal numbers joined by ".".
bool isKeyText(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'.'))
        text = text.sliced(1);
    return isOutlineNumber(text);
}

// A text that carries a key after its last ':' follows the node to its new key; any other
// annotation there ("Spannung : Volt") is the user's and stays.
QString textUnderNewKey(const QString &text, const QString &key)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0 || !isKeyText(QStringView(text).sliced(colon + 1)))
        return text;
    return text.first(colon + 1) + key;
}

// The selected node leaves the tree; its next sibling, else its previous one, else its
// parent is selected in its place, so that a node stays selected and a function text typed
// next is still stored by "speichern". Chosen before the view sees the removal, so the view
// picks no node of its own, which it would scroll to however far away it stands.
void removeSelected(EditorState &state, MenuNode *selected)
{
    MenuNode *successor = selected->next();
    if (!successor)
        successor = selected->previous();
    if (!successor)
        successor = selected->parent();
    state.selectionModel()->clearCurrentIndex();
    state.tree().remove(selected);
    if (successor)
        state.setSelectedNode(successor);
}

// Below a top-level node there is no level to climb to but the top level itself, where
// the node gets a fresh key; its tag, its whole subtree and its expanded state come along,
// so the subtree stays in view. The new node takes the old one's place in the selection:
// to the user it is the same entry, moved, and F2 renames it.
void recreateAtTopLevel(EditorState &state, MenuNode *node)
{
    MenuTree &tree = state.tree();
    const QString key = freshKey(state);
    MenuNode *recreated = tree.addTopLevel(key, textUnderNewKey(node->text(), key));
    Q_ASSERT(recreated);
    tree.setTag(recreated, node->tagView());
    tree.moveChildren(node, recreated);
    tree.setExpanded(recreated, node->isExpanded());
    state.selectionModel()->clearCurrentIndex();
    tree.remove(node);
    state.setSelectedNode(recreated);
}

void insert(EditorState &state)
{
    MenuTree &tree = state.tree();
    const QString key = freshKey(state);
    const MenuNode *selected = state.selectedNode();
    [[maybe_unused]] const MenuNode *added = selected ? tree.addChild(selected->key(), key, emptyEntryText)
                                                      : tree.addTopLevel(key, emptyEntryText);
    Q_ASSERT(added);
}

void deleteSelected(EditorState &state)
{
    if (MenuNode *selected = state.selectedNode())
        removeSelected(state, selected);
}

void indent(EditorState &state)
{
    MenuNode *selected = state.selectedNode();
    if (!selected)
        return;
    if (MenuNode *previous = selected->previous())
        state.tree().setParent(selected, previous);
}

void outdent(EditorState &state)
{
    MenuNode *selected = state.selectedNode();
    if (!selected)
        return;
    MenuNode *parent = selected->parent();
    if (!parent)
        return;
    if (MenuNode *grandparent = parent->parent())
        state.tree().setParent(selected, grandparent);
    else
        recreateAtTopLevel(state, selected);
}

// The handlers as the table holds them: a tree command cannot fail.
template <void (*command)(EditorState &)>
Outcome succeeding(EditorState &state)
{
    command(state);
    return Outcome::success();
}

Outcome save(EditorState &state)
{
    return saveMenuFile(state);
}

Outcome expandAll(EditorState &state)
{
    MenuCommands::setExpandedFromSelected(state, true);
    return Outcome::success();
}

Outcome collapseAll(EditorState &state)
{
    MenuCommands::setExpandedFromSelected(state, false);
    return Outcome::success();
}

using namespace MenuCommands;

// One row a popup item, top to bottom; a row without a caption is a separator line.
constexpr Command table[] = {
    {.index = Insert,
     .id = "insert",
     .caption = u"einfügen",
     .recorded = Recorded::AsStep,
     .handler = succeeding<insert>,
     .shortcut = "Ins",
     .afterwards = Afterwards::ShowLastChild},
    {.index = Append, .id = "append", .caption = u"anhängen", .shown = false},
    {.index = EntryAfter,
     .id = "entryAfter",
     .caption = u"neuer Eintrag danach",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::insertAfterSelected,
     .shortcut = "Return",
     .keyScope = KeyScope::TreeKeyPress,
     .afterwards = Afterwards::RenameSelected},
    {.index = Delete,
     .id = "delete",
     .caption = u"löschen",
     .recorded = Recorded::AsStep,
     .handler = succeeding<deleteSelected>,
     .shortcut = "Del"},
    {.index = 10},
    {.index = Indent,
     .id = "indent",
     .caption = u"einrücken",
     .recorded = Recorded::AsStep,
     .handler = succeeding<indent>,
     .shortcut = "Alt+Right",
     .afterwards = Afterwards::ShowSelected},
    {.index = Outdent,
     .id = "outdent",
     .caption = u"ausrücken",
     .recorded = Recorded::AsStep,
     .handler = succeeding<outdent>,
     .shortcut = "Alt+Left",
     .afterwards = Afterwards::ShowSelected},
    {.index = MoveUp,
     .id = "moveUp",
     .caption = u"nach oben",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::moveSelectedUp,
     .shortcut = "Alt+Up",
     .afterwards = Afterwards::ShowSelected},
    {.index = MoveDown,
     .id = "moveDown",
     .caption = u"nach unten",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::moveSelectedDown,
     .shortcut = "Alt+Down",
     .afterwards = Afterwards::ShowSelected},
    {.index = 50},
    {.index = Cut,
     .id = "cut",
     .caption = u"ausschneiden",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::cutSelected,
     .shortcut = "Ctrl+X"},
    {.index = Copy, .id = "copy", .caption = u"kopieren", .handler = MenuEdits::copySelected, .shortcut = "Ctrl+C"},
    {.index = PasteAfter,
     .id = "pasteAfter",
     .caption = u"danach einsetzen",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::pasteAfterSelected,
     .shortcut = "Ctrl+V",
     .afterwards = Afterwards::ShowSelected},
    {.index = PasteInto,
     .id = "pasteInto",
     .caption = u"als Kinder einsetzen",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::pasteIntoSelected,
     .shortcut = "Ctrl+Shift+V",
     .afterwards = Afterwards::ShowSelected},
    {.index = Duplicate,
     .id = "duplicate",
     .caption = u"duplizieren",
     .recorded = Recorded::AsStep,
     .handler = MenuEdits::duplicateSelected,
     .shortcut = "Ctrl+D",
     .afterwards = Afterwards::ShowSelected},
    {.index = 20},
    {.index = Load,
     .id = "load",
     .caption = u"laden",
     .recorded = Recorded::AsStep,
     .handler = loadMenuFile,
     .marksSaved = true,
     .shortcut = "Ctrl+L",
     .keyScope = KeyScope::TreeAndField},
    {.index = Save,
     .id = "save",
     .caption = u"speichern",
     .recorded = Recorded::FieldFirst,
     .handler = save,
     .marksSaved = true,
     .shortcut = "Ctrl+S",
     .keyScope = KeyScope::TreeAndField},
    {.index = Export,
     .id = "export",
     .caption = u"export",
     .recorded = Recorded::FieldFirst,
     .handler = exportAsm,
     .shortcut = "Ctrl+E",
     .keyScope = KeyScope::TreeAndField},
    {.index = 70},
    {.index = Find,
     .id = "find",
     .caption = u"suchen",
     .shortcut = "Ctrl+F",
     .keyScope = KeyScope::TreeAndField,
     .afterwards = Afterwards::OpenFindBar},
    {.index = Replace,
     .id = "replace",
     .caption = u"ersetzen",
     .shortcut = "Ctrl+H",
     .keyScope = KeyScope::TreeAndField,
     .afterwards = Afterwards::OpenReplaceBar},
    {.index = 30},
    {.index = ExpandAll, .id = "expandAll", .caption = u"alles öffnen", .handler = expandAll},
    {.index = CollapseAll, .id = "collapseAll", .caption = u"alles schliessen", .handler = collapseAll},
    {.index = 40},
    {.index = Preview, .id = "preview", .caption = u"Gerätevorschau", .shortcut = "F4", .keyScope = KeyScope::Window},
    {.index = 60},
    {.index = Undo, .id = "undo", .caption = u"rückgängig", .recorded = Recorded::Undoes, .shortcut = "Ctrl+Z"},
    {.index = Redo,
     .id = "redo",
     .caption = u"wiederholen",
     .recorded = Recorded::Redoes,
     .shortcut = "Ctrl+Y",
     .otherShortcut = "Ctrl+Shift+Z"},
};

} // namespace

namespace MenuCommands {

std::span<const Command> commands()
{
    return table;
}

const Command *find(int index)
{
    for (const Command &command : table) {
        if (command.index == index)
            return &command;
    }
    return nullptr;
}

const Command *find(QLatin1StringView id)
{
    for (const Command &command : table) {
        if (command.id && id == QLatin1StringView(command.id))
            return &command;
    }
    return nullptr;
}

QString listing()
{
    QString lines;
    for (const Command &command : table) {
        if (command.isSeparator() || !command.shown)
            continue;
        lines += QLatin1StringView(command.id);
        lines += u'\t';
        lines += command.text();
        lines += u'\t';
        lines += QLatin1StringView(command.shortcut ? command.shortcut : "");
        lines += u'\n';
    }
    return lines;
}

Outcome run(EditorState &state, int index)
{
    const Command *command = find(index);
    if (!command || !command->handler)
        return Outcome::success();
    if (command->recorded == Recorded::FieldFirst)
        state.storeFunctionText();
    return command->handler(state);
}

void setExpandedFromSelected(EditorState &state, bool expanded)
{
    if (MenuNode *selected = state.selectedNode())
        state.tree().setExpandedFrom(selected, expanded);
}

} // namespace MenuCommands
