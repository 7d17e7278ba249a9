/*
 * Times three stages on an exported wide menu: reading its tables, checking them and recovering a
 * menu file. Each benchmark prepares its input before its loop, so building and exporting the tree
 * stay out of the time. A refusal at any stage goes through one helper, which marks the benchmark
 * as failed and sets the flag for the exit code.
 */
#include "benchmain.h"
#include "menushapes.h"

#include "asmexport.h"
#include "menutree.h"
#include "asmtablesreader.h"
#include "tablecheck.h"
#include "tablerecovery.h"

#include <benchmark/benchmark.h>

namespace {

// Reading the exported tables back as the device holds them, checking them, and rebuilding
// the menu file from them, on the export of the wide menu (the one shape that exports).
void refuse(const Outcome &outcome, benchmark::State &run)
{
    if (!outcome) {
        anyRefused = true;
        // This does not leave the calling function: a refusal during preparation keeps the timed
        // loop from running, but the code around it still executes.
        run.SkipWithError(outcome.message().toLocal8Bit().constData());
    }
}

QByteArray exportedFile(int nodeCount, benchmark::State &run)
{
    MenuTree tree;
    MenuShapes::build(tree, MenuShapes::Shape::Wide, nodeCount);
    QByteArray bytes;
    refuse(encodeAsmFile(tree, bytes), run);
    return bytes;
}

void BM_ReadTables(benchmark::State &run)
{
    const QByteArray file = exportedFile(int(run.range(0)), run);
    for (auto _ : run) {
        // New in each iteration, so no read finds the results of the one before.
        DeviceTables tables;
        refuse(readDeviceTables(file, tables), run);
        benchmark::DoNotOptimize(tables.menueText.data());
    }
    // Counts nodes as items, so the report gives nodes per second.
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void BM_CheckTables(benchmark::State &run)
{
    DeviceTables tables;
    // Read once; the iterations all check the same tables.
    refuse(readDeviceTables(exportedFile(int(run.range(0)), run), tables), run);
    CheckOptions options;
    options.displayWidth = 20;
    for (auto _ : run) {
        const std::vector<Finding> findings = checkTables(tables, options);
        benchmark::DoNotOptimize(findings.data());
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void BM_RecoverMenuFile(benchmark::State &run)
{
    DeviceTables tables;
    refuse(readDeviceTables(exportedFile(int(run.range(0)), run), tables), run);
    for (auto _ : run) {
        QByteArray menuFile;
        QStringList notes;
        refuse(recoverMenuFile(tables, menuFile, notes), run);
        benchmark::DoNotOptimize(menuFile.data());
    }
    run.SetItemsProcessed(run.iterations() * run.range(0));
}

void nodeCounts(benchmark::internal::Benchmark *benchmark)
{
    // Each size becomes the argument that the benchmarks read as range(0). The qualification is
    // needed, since this function has the same name.
    for (int count : MenuShapes::nodeCounts)
        benchmark->Arg(count);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_ReadTables)->Apply(nodeCounts);
BENCHMARK(BM_CheckTables)->Apply(nodeCounts);
BENCHMARK(BM_RecoverMenuFile)->Apply(nodeCounts);

// The BENCHMARK lines above register them.
void registerBenchmarks() {}
