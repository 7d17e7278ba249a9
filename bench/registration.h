#pragma once

#include "menushapes.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace MenuShapes {

// Registers run as PREFIX/OPERATION/SHAPE/NODES for every shape (the wide one alone when
// wideOnly) and every size, with the fixed iteration counts and in wall time.
inline void registerForEveryShape(const std::string &prefix, const char *operation, bool wideOnly,
                                  const std::function<void(Shape, int, benchmark::State &)> &run)
{
    for (const auto &[shape, shapeName] : allShapes) {
        if (wideOnly && shape != Shape::Wide)
            continue;
        for (int nodeCount : nodeCounts) {
            const std::string name = prefix + '/' + operation + '/' + shapeName + '/' + std::to_string(nodeCount);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [run, shape, nodeCount](benchmark::State &state) {
                run(shape, nodeCount, state);
                state.counters["nodes"] = nodeCount;
                })
                ->Iterations(iterationsFor(nodeCount))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

} // namespace MenuShapes
