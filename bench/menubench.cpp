#include "export/asmexport.h"
#include "menufile/menufile.h"
#include "model/editorstate.h"
#include "model/nodetag.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <vector>

namespace {

// A menu as firmware has it, only larger: every menu has up to 32 short entries, so that
// even a million nodes stay within the 32,766 submenus and the byte-sized text lengths
// that the device's tables can address; an umlaut and an annotation here and there.
void buildGeneratedMenu(MenuTree &tree, int nodeCount)
{
    constexpr int entriesPerMenu = 32;
    std::vector<MenuNode *> nodes;
    nodes.reserve(size_t(nodeCount));
    QString key;
    for (int i = 0; i < nodeCount; ++i) {
        key = NextKey(key);
        const QString text = i % 7 == 0   ? QStringLiteral("Menü :%1").arg(i)
                             : i % 5 == 0 ? QStringLiteral("Ein")
                                          : QStringLiteral("Pkt%1").arg(i % 100);
        MenuNode *node = i < entriesPerMenu
                             ? tree.addTopLevel(key, text)
                             : tree.addChild(nodes[size_t(i / entriesPerMenu - 1)]->key(), key, text);
        if (i % 3 != 0)
            SetFunction(tree, node, QStringLiteral("Routine%1").arg(i));
        nodes.push_back(node);
    }
}

struct Workspace
{
    explicit Workspace(int nodeCount)
    {
        state.startUp(directory.path());
        MenuTree generated;
        buildGeneratedMenu(generated, nodeCount);
        state.tree().takeNodesFrom(generated);
    }

    QTemporaryDir directory;
    EditorState state;
};

// A refused operation would measure nothing; it fails the whole run.
bool anyRefused = false;

void check(const Outcome &outcome, benchmark::State &run)
{
    if (!outcome) {
        anyRefused = true;
        run.SkipWithError(outcome.message().toLocal8Bit().constData());
    }
}

void BM_SaveMenuFile(benchmark::State &run)
{
    Workspace workspace(int(run.range(0)));
    for (auto _ : run)
        check(SaveMenuFile(workspace.state), run);
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void BM_LoadMenuFile(benchmark::State &run)
{
    Workspace workspace(int(run.range(0)));
    check(SaveMenuFile(workspace.state), run);
    for (auto _ : run)
        check(LoadMenuFile(workspace.state), run);
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void BM_ExportAsm(benchmark::State &run)
{
    Workspace workspace(int(run.range(0)));
    for (auto _ : run)
        check(ExportAsm(workspace.state), run);
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void nodeCounts(benchmark::internal::Benchmark *benchmark)
{
    for (int count : {1000, 10000, 100000, 1000000})
        benchmark->Arg(count);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_LoadMenuFile)->Apply(nodeCounts);
BENCHMARK(BM_SaveMenuFile)->Apply(nodeCounts);
BENCHMARK(BM_ExportAsm)->Apply(nodeCounts);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyRefused ? 1 : 0;
}
