#include "benchmain.h"
#include "menushapes.h"

#include "editorstate.h"
#include "edithistory.h"
#include "entryclipboard.h"
#include "menuclip.h"
#include "menuedits.h"
#include "menusearch.h"
#include "menutree.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

using MenuShapes::Shape;
using Place = MenuTree::Place;

namespace {

// The editor's state and history on a menu of the shape; for the edits of a subtree with a block
// of a tenth as many nodes again, of the same shape, as its first top-level node: the subtree
// that is moved, copied and pasted, 100,000 nodes on a menu of a million.
struct Workspace
{
    Workspace(Shape shape, int nodeCount, bool withBlock)
    {
        const int blockSize = nodeCount / 10;
        state.startUp(directory.path());
        state.tree().clear();
        state.setLastKey(MenuShapes::build(state.tree(), shape, nodeCount));
        middle = MenuShapes::middleNode(state.tree());
        if (!withBlock)
            return;
        MenuTree scratch;
        MenuShapes::build(scratch, shape, blockSize - 1);
        const MenuOutline inner = MenuOutline::of(scratch.first(), scratch.topLevelCount());
        MenuOutline outline{{{0, QStringLiteral("Block"), QStringLiteral("|")}}};
        outline.entries.reserve(inner.entries.size() + 1);
        for (const OutlineEntry &entry : inner.entries)
            outline.entries.push_back({entry.level + 1, entry.text, entry.tag});
        block = MenuEdits::insertEntries(state, outline, state.tree().first(), Place::Before);
    }

    MenuNode *lastTopLevel() const { return state.tree().topLevelAt(state.tree().topLevelCount() - 1); }

    QTemporaryDir directory;
    EditorState state;
    EditHistory history{state};
    MenuNode *block = nullptr;
    // Up and down move it, and their undo puts it back.
    MenuNode *middle = nullptr;
};

// One measured edit: what it does, run as the history runs it, and whether its undo is measured
// instead (the edit made once before each undo, outside the clock).
using Edit = std::function<void(Workspace &)>;

void measure(benchmark::State &run, Shape shape, int nodeCount, bool withBlock, const Edit &prepare, const Edit &edit,
             bool measureUndo)
{
    Workspace workspace(shape, nodeCount, withBlock);
    if (prepare)
        prepare(workspace);
    for (auto _ : run) {
        if (measureUndo) {
            run.PauseTiming();
            edit(workspace);
            run.ResumeTiming();
            workspace.history.undo();
        } else {
            edit(workspace);
            run.PauseTiming();
            if (workspace.history.canUndo())
                workspace.history.undo();
            run.ResumeTiming();
        }
    }
    run.counters["nodes"] = nodeCount;
}

Edit step(std::function<Outcome(Workspace &)> edit)
{
    return [edit](Workspace &workspace) { (void)workspace.history.runEdit([&] { return edit(workspace); }); };
}

Edit selecting(MenuNode *(*target)(Workspace &), Outcome (*handler)(EditorState &))
{
    return step([target, handler](Workspace &workspace) {
        workspace.state.setSelectedNode(target(workspace));
        return handler(workspace.state);
    });
}

MenuNode *middle(Workspace &workspace)
{
    return workspace.middle;
}

MenuNode *block(Workspace &workspace)
{
    return workspace.block;
}

// The block on the clipboard, in both forms or as plain text alone.
Edit copied(bool plainOnly)
{
    return [plainOnly](Workspace &workspace) {
        MenuEdits::copyToClipboard(workspace.state.clipboard(), workspace.block);
        if (plainOnly)
            workspace.state.clipboard().setEntries(workspace.state.clipboard().plainText(), QByteArray());
        workspace.state.setSelectedNode(workspace.lastTopLevel());
    };
}

struct Measured
{
    const char *operation;
    Edit prepare;
    Edit edit;
    bool undoable;
    bool withBlock = true;
};

Outcome moveBlockToTheEnd(Workspace &workspace)
{
    MenuEdits::moveNode(workspace.state, workspace.block, workspace.lastTopLevel(), Place::After);
    return Outcome::success();
}

void copyBlock(Workspace &workspace)
{
    MenuEdits::copyToClipboard(workspace.state.clipboard(), workspace.block);
}

Outcome paste(Workspace &workspace)
{
    return MenuEdits::pasteAfterSelected(workspace.state);
}

// A needle that no node holds: the whole tree is searched, the longest a first match can take.
void findNowhere(Workspace &workspace)
{
    const MenuTree &tree = workspace.state.tree();
    benchmark::DoNotOptimize(MenuSearch::find(tree, MenuSearch::Needle(QStringLiteral("nirgends")), tree.first(),
                                              MenuSearch::Direction::Forward, true));
}

void countMatches(Workspace &workspace)
{
    const MenuTree &tree = workspace.state.tree();
    benchmark::DoNotOptimize(MenuSearch::count(tree, MenuSearch::Needle(QStringLiteral("Pkt1")), tree.first()));
}

// Two nodes of three have a function text "RoutineN".
Outcome replaceAll(Workspace &workspace)
{
    MenuSearch::replaceAll(workspace.state, MenuSearch::Needle(QStringLiteral("routine")), QStringLiteral("Prozedur"));
    return Outcome::success();
}

void registerAll()
{
    const Measured measured[] = {
        {"up", nullptr, selecting(middle, MenuEdits::moveSelectedUp), true, false},
        {"down", nullptr, selecting(middle, MenuEdits::moveSelectedDown), true, false},
        {"moveblock", nullptr, step(moveBlockToTheEnd), true},
        {"copyblock", nullptr, copyBlock, false},
        {"duplicateblock", nullptr, selecting(block, MenuEdits::duplicateSelected), true},
        {"pasteblock", copied(false), step(paste), true},
        {"pasteblocktext", copied(true), step(paste), true},
        {"find", nullptr, findNowhere, false, false},
        {"count", nullptr, countMatches, false, false},
        {"replaceall", nullptr, step(replaceAll), true, false},
    };
    const MenuShapes::NamedShape shapes[] = {{Shape::Wide, "wide"}, {Shape::Deep, "deep"}};
    for (const Measured &each : measured) {
        for (const bool undo : {false, true}) {
            if (undo && !each.undoable)
                continue;
            for (const auto &[shape, shapeName] : shapes) {
                for (const int nodeCount : {10000, 1000000}) {
                    const std::string name = std::string("arrange/") + (undo ? "undo-" : "") + each.operation + '/'
                                             + shapeName + '/' + std::to_string(nodeCount);
                    benchmark::RegisterBenchmark(
                        name.c_str(),
                        [each, undo, shape, nodeCount](benchmark::State &run) {
                        measure(run, shape, nodeCount, each.withBlock, each.prepare, each.edit, undo);
                        })
                        ->Iterations(nodeCount >= 1000000 ? 5 : 20)
                        ->Unit(benchmark::kMillisecond)
                        ->UseRealTime();
                }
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
