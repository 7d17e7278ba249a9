/*
 * Times undo and redo of a single edit, apart from the edit itself. Each benchmark builds a wide
 * tree, makes one step through the history and then alternates undo and redo, with the timer
 * paused for the one not measured. The steps are stored as functions and find their nodes only
 * when run, because no tree exists yet at registration.
 */
#include "benchmain.h"
#include "menushapes.h"

#include "menucommands.h"
#include "editorstate.h"
#include "edithistory.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

using MenuShapes::Shape;

namespace {

// The editor's state and history without a window, with one step made on the tree.
struct Workspace
{
    explicit Workspace(int nodeCount)
    {
        state.startUp(directory.path());
        state.tree().clear();
        state.setLastKey(MenuShapes::build(state.tree(), Shape::Wide, nodeCount));
    }

    // The order matters: the history refers to the state, so it is declared after it and destroyed
    // before it, and the directory outlives both.
    QTemporaryDir directory;
    EditorState state;
    EditHistory history{state};
};

// The last node in pre-order, a command node wherever the shape puts it.
MenuNode *lastNode(const MenuTree &tree)
{
    MenuNode *node = tree.topLevelAt(tree.topLevelCount() - 1);
    // With 1000 wide nodes, node 31 has no children and is itself the result; with 100000 the path
    // is 31, 1055, 33823.
    while (node->child())
        node = node->childAt(node->childCount() - 1);
    return node;
}

// The last top-level node: "einrücken" moves it, with its subtree, below the one before.
MenuNode *lastTopLevel(const MenuTree &tree)
{
    return tree.topLevelAt(tree.topLevelCount() - 1);
}

using Step = std::function<void(Workspace &)>;

Step command(MenuNode *(*target)(const MenuTree &), int index)
{
    return [target, index](Workspace &workspace) {
        workspace.state.setSelectedNode(target(workspace.state.tree()));
        (void)workspace.history.run(index);
    };
}

Step rename()
{
    return [](Workspace &workspace) {
        (void)workspace.history.rename(MenuShapes::middleNode(workspace.state.tree()), QStringLiteral("umbenannt"));
    };
}

// A function text typed for the middle node, stored by a click on the first.
Step storeFunctionText()
{
    return [](Workspace &workspace) {
        workspace.state.selectNode(MenuShapes::middleNode(workspace.state.tree()));
        // The text is only set in the state here; the selection through the history below makes it
        // a step.
        workspace.state.setFunctionText(QStringLiteral("NeueFunktion"));
        workspace.history.selectNode(MenuShapes::firstNode(workspace.state.tree()));
    };
}

void registerAll()
{
    using namespace MenuCommands;
    const std::pair<const char *, Step> steps[] = {
        {"insert", command(MenuShapes::firstNode, Insert)},
        {"deleteleaf", command(lastNode, Delete)},
        {"indent", command(MenuShapes::indentable, Indent)},
        {"indenttoplevel", command(lastTopLevel, Indent)},
        {"outdent", command(MenuShapes::outdentable, Outdent)},
        {"rename", rename()},
        {"store", storeFunctionText()},
    };
    const int nodeCounts[] = {1000, 100000};
    for (const auto &[stepName, step] : steps) {
        for (const bool measureUndo : {true, false}) {
            for (int nodeCount : nodeCounts) {
                const std::string name = std::string(measureUndo ? "undo/" : "redo/") + stepName + "/wide/"
                                         + std::to_string(nodeCount);
                // The step is copied into the function, since the array it comes from is gone when
                // the benchmarks run.
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [step, measureUndo, nodeCount](benchmark::State &run) {
                    Workspace workspace(nodeCount);
                    step(workspace);
                    // Exactly one step must stand in the history, because the loop undoes and
                    // redoes just that one.
                    if (workspace.history.count() != 1)
                        run.SkipWithError("the step changed nothing");
                    for (auto _ : run) {
                        // Either way an iteration starts and ends with the step applied and the
                        // timer running, so the next one meets the same state.
                        if (measureUndo) {
                            workspace.history.undo();
                            run.PauseTiming();
                            workspace.history.redo();
                            run.ResumeTiming();
                        } else {
                            // Here the untimed undo comes first, as there must be something to
                            // redo.
                            run.PauseTiming();
                            workspace.history.undo();
                            run.ResumeTiming();
                            workspace.history.redo();
                        }
                    }
                    run.counters["nodes"] = nodeCount;
                    })
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
}

} // namespace

// The programs' shared main calls it.
void registerBenchmarks()
{
    registerAll();
}
