#include "benchmain.h"
#include "menushapes.h"

#include "asmexport.h"
#include "findings.h"
#include "menutree.h"
#include "nodetag.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

using MenuShapes::NamedShape;
using MenuShapes::Shape;

namespace {

// A tree with its findings index, or without one for the cost of the edit alone.
struct Workspace
{
    Workspace(Shape shape, int nodeCount, bool indexed)
    {
        MenuShapes::build(tree, shape, nodeCount);
        if (indexed)
            findings = std::make_unique<Findings>(tree, 20);
    }

    MenuTree tree;
    std::unique_ptr<Findings> findings;
};

// The last node in pre-order: a command node.
MenuNode *lastNode(const MenuTree &tree)
{
    MenuNode *node = tree.topLevelAt(tree.topLevelCount() - 1);
    while (node->child())
        node = node->childAt(node->childCount() - 1);
    return node;
}

// An edit made and taken back: only the edit is timed. The node it acts on is found before.
struct Edit
{
    std::function<void(MenuTree &, MenuNode *)> make;
    std::function<void(MenuTree &, MenuNode *)> takeBack;
    MenuNode *(*target)(const MenuTree &) = lastNode;
};

Edit renameMiddle()
{
    return {[](MenuTree &tree, MenuNode *node) { tree.setText(node, QStringLiteral("Umbenannt und zu lang")); },
            [](MenuTree &tree, MenuNode *node) { tree.setText(node, QStringLiteral("Eintrag")); },
            MenuShapes::middleNode};
}

// A routine of known value not above the number of menus: an error, and back.
Edit functionText()
{
    return {[](MenuTree &tree, MenuNode *node) { setFunctionTextOf(tree, node, QStringLiteral("0002h")); },
            [](MenuTree &tree, MenuNode *node) { setFunctionTextOf(tree, node, QStringLiteral("Run")); }};
}

// A child under a command node: a new menu, so the routines of known value are judged again.
Edit insertChild()
{
    return {[](MenuTree &tree, MenuNode *node) { (void)tree.addChildTo(node, u"bench", QStringLiteral("Neu")); },
            [](MenuTree &tree, MenuNode *) { tree.remove(tree.find(u"bench")); }};
}

Edit removeLeaf()
{
    return {[](MenuTree &tree, MenuNode *) { tree.remove(tree.find(u"bench")); },
            [](MenuTree &tree, MenuNode *node) { (void)tree.addChildTo(node, u"bench", QStringLiteral("Neu")); }};
}

// The last node, moved below the first top-level node and back to the end of its menu.
Edit moveLeaf()
{
    return {[](MenuTree &tree, MenuNode *) { (void)tree.setParent(tree.find(u"bench"), MenuShapes::firstNode(tree)); },
            [](MenuTree &tree, MenuNode *home) { (void)tree.setParent(tree.find(u"bench"), home); }};
}

// The export writes the menu number into the tag of every node, which the index hears of.
void exportWithFindings(benchmark::State &run, int nodeCount, bool indexed)
{
    Workspace workspace(Shape::Wide, nodeCount, indexed);
    QByteArray bytes;
    for (auto _ : run) {
        run.PauseTiming();
        // Tags as a freshly loaded menu has them, so that each export writes every one.
        workspace.tree.forEachNode([&](MenuNode *node) { setMenuNumberOf(workspace.tree, node, 7); });
        run.ResumeTiming();
        if (!encodeAsmFile(workspace.tree, bytes))
            run.SkipWithError("the export is refused");
    }
    run.counters["nodes"] = nodeCount;
}

// The whole index built, as "laden" builds it: the index's share of a load.
void buildIndex(benchmark::State &run, Shape shape, int nodeCount)
{
    Workspace workspace(shape, nodeCount, false);
    for (auto _ : run) {
        const Findings findings(workspace.tree, 20);
        benchmark::DoNotOptimize(findings.errorCount());
    }
    run.counters["nodes"] = nodeCount;
}

void registerAll()
{
    for (const bool indexed : {true, false}) {
        for (int nodeCount : {1000, 10000, 1000000}) {
            const std::string name = std::string(indexed ? "findings" : "treeonly") + "/export/wide/"
                                     + std::to_string(nodeCount);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [indexed, nodeCount](benchmark::State &run) { exportWithFindings(run, nodeCount, indexed); })
                ->Iterations(nodeCount >= 1000000 ? 3 : 20)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    // The deep shape too: there nearly every node opens a level list of its own.
    const NamedShape shapes[] = {{Shape::Wide, "wide"}, {Shape::Deep, "deep"}};
    for (const auto &[shape, shapeName] : shapes) {
        for (int nodeCount : {1000, 10000, 1000000}) {
            const std::string name = std::string("findings/build/") + shapeName + '/' + std::to_string(nodeCount);
            benchmark::RegisterBenchmark(
                name.c_str(), [shape, nodeCount](benchmark::State &run) { buildIndex(run, shape, nodeCount); })
                ->Iterations(nodeCount >= 1000000 ? 5 : 50)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    const std::pair<const char *, Edit> edits[] = {
        {"rename", renameMiddle()}, {"function", functionText()}, {"insert", insertChild()},
        {"remove", removeLeaf()},   {"move", moveLeaf()},
    };
    for (const auto &[editName, edit] : edits) {
        for (const auto &[shape, shapeName] : shapes) {
            for (const bool indexed : {true, false}) {
                for (int nodeCount : {1000, 10000, 1000000}) {
                    const std::string name = std::string(indexed ? "findings/" : "treeonly/") + editName + '/'
                                             + shapeName + '/' + std::to_string(nodeCount);
                    const bool needsLeaf = std::string(editName) == "remove" || std::string(editName) == "move";
                    benchmark::RegisterBenchmark(
                        name.c_str(),
                        [edit, shape, indexed, nodeCount, needsLeaf](benchmark::State &run) {
                        Workspace workspace(shape, nodeCount, indexed);
                        MenuNode *const target = edit.target(workspace.tree);
                        if (needsLeaf)
                            (void)workspace.tree.addChildTo(target, u"bench", QStringLiteral("Neu"));
                        for (auto _ : run) {
                            edit.make(workspace.tree, target);
                            run.PauseTiming();
                            edit.takeBack(workspace.tree, target);
                            run.ResumeTiming();
                        }
                        if (workspace.findings) {
                            const Findings fresh(workspace.tree, 20);
                            if (fresh.errorCount() != workspace.findings->errorCount()
                                || fresh.warningCount() != workspace.findings->warningCount())
                                run.SkipWithError("the index differs from a full check");
                        }
                        run.counters["nodes"] = nodeCount;
                        })
                        ->Unit(benchmark::kMicrosecond)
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
