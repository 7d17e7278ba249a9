#include "benchmain.h"
#include "editorfiles.h"
#include "menushapes.h"
#include "registration.h"

#include "menucommands.h"
#include "asmexport.h"
#include "menufile.h"
#include "editorstate.h"
#include "edithistory.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

using MenuShapes::Shape;

namespace {

// The editor's state without a window, in a program directory of its own; commands run
// through the history of edits, as the window runs them.
struct Workspace
{
    Workspace(Shape shape, int nodeCount) : shape(shape), nodeCount(nodeCount)
    {
        state.startUp(directory.path());
        rebuild();
    }

    // A fresh tree; the steps of the history held the nodes of the old one.
    void rebuild()
    {
        history.clear();
        state.tree().clear();
        state.setLastKey(MenuShapes::build(state.tree(), shape, nodeCount));
    }

    void select(MenuNode *node) { state.setSelectedNode(node); }

    Shape shape;
    int nodeCount;
    QTemporaryDir directory;
    EditorState state;
    EditHistory history{state};
};

void check(const Outcome &outcome, benchmark::State &run)
{
    if (!outcome) {
        anyRefused = true;
        run.SkipWithError(outcome.message().toLocal8Bit().constData());
    }
}

using Body = std::function<void(Workspace &, benchmark::State &)>;

// A command on a fresh tree each time, with the given node selected.
Body onFreshTree(MenuNode *(*target)(const MenuTree &), int command)
{
    return [target, command](Workspace &workspace, benchmark::State &run) {
        for (auto _ : run) {
            run.PauseTiming();
            workspace.rebuild();
            workspace.select(target(workspace.state.tree()));
            run.ResumeTiming();
            check(workspace.history.run(command), run);
        }
    };
}

// Undoing a command on a fresh tree, or redoing it after it was undone.
Body undoOrRedo(MenuNode *(*target)(const MenuTree &), int command, bool redo)
{
    return [target, command, redo](Workspace &workspace, benchmark::State &run) {
        if (command == MenuCommands::Load)
            check(saveMenuFile(workspace.state), run);
        for (auto _ : run) {
            run.PauseTiming();
            workspace.rebuild();
            workspace.select(target(workspace.state.tree()));
            check(workspace.history.run(command), run);
            if (redo)
                workspace.history.undo();
            run.ResumeTiming();
            if (redo)
                workspace.history.redo();
            else
                workspace.history.undo();
        }
    };
}

Body loadMenuFile()
{
    return [](Workspace &workspace, benchmark::State &run) {
        check(saveMenuFile(workspace.state), run);
        for (auto _ : run)
            check(workspace.history.run(MenuCommands::Load), run);
    };
}

Body repeated(int command)
{
    return [command](Workspace &workspace, benchmark::State &run) {
        workspace.select(MenuShapes::firstNode(workspace.state.tree()));
        for (auto _ : run)
            check(workspace.history.run(command), run);
    };
}

// The export's tables and the file's bytes made of them, without the file written: the part of
// "export" that is not the file system's.
Body encodeAsm()
{
    return [](Workspace &workspace, benchmark::State &run) {
        for (auto _ : run) {
            QByteArray bytes;
            check(encodeAsmFile(workspace.state.tree(), bytes), run);
            benchmark::DoNotOptimize(bytes.data());
        }
    };
}

// Expanding from the first node on a collapsed tree, or collapsing an expanded one.
Body expandAll(bool expand)
{
    return [expand](Workspace &workspace, benchmark::State &run) {
        workspace.select(MenuShapes::firstNode(workspace.state.tree()));
        for (auto _ : run) {
            run.PauseTiming();
            MenuCommands::setExpandedFromSelected(workspace.state, !expand);
            run.ResumeTiming();
            MenuCommands::setExpandedFromSelected(workspace.state, expand);
        }
    };
}

struct Operation
{
    const char *name;
    Body body;
    // Export only the shape whose menus fit the device's tables.
    bool wideOnly = false;
};

void registerAll()
{
    using namespace MenuCommands;
    const Operation operations[] = {
        {"load", loadMenuFile()},
        {"save", repeated(Save)},
        {"export", repeated(Export), true},
        {"encode", encodeAsm(), true},
        {"insert", repeated(Insert)},
        {"delete", onFreshTree(MenuShapes::firstNode, Delete)},
        {"deletechild", onFreshTree(MenuShapes::firstChild, Delete)},
        {"indent", onFreshTree(MenuShapes::indentable, Indent)},
        {"outdent", onFreshTree(MenuShapes::outdentable, Outdent)},
        {"expandall", expandAll(true)},
        {"collapseall", expandAll(false)},
        {"undo-load", undoOrRedo(MenuShapes::firstNode, Load, false)},
        {"redo-load", undoOrRedo(MenuShapes::firstNode, Load, true)},
        {"undo-delete", undoOrRedo(MenuShapes::firstNode, Delete, false)},
        {"redo-delete", undoOrRedo(MenuShapes::firstNode, Delete, true)},
        {"undo-indent", undoOrRedo(MenuShapes::indentable, Indent, false)},
        {"redo-indent", undoOrRedo(MenuShapes::indentable, Indent, true)},
        {"undo-outdent", undoOrRedo(MenuShapes::outdentable, Outdent, false)},
        {"redo-outdent", undoOrRedo(MenuShapes::outdentable, Outdent, true)},
    };
    for (const Operation &operation : operations) {
        MenuShapes::registerForEveryShape("core", operation.name, operation.wideOnly,
                                          [body = operation.body](Shape shape, int nodeCount, benchmark::State &run) {
            Workspace workspace(shape, nodeCount);
            body(workspace, run);
        });
    }
}

} // namespace

// The programs' shared main calls it.
void registerBenchmarks()
{
    registerAll();
}
