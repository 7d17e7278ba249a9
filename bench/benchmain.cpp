/*
 * Runs the benchmarks a program registers and turns any refused operation into exit code 1.
 */
#include "benchmain.h"

#include <benchmark/benchmark.h>

#ifdef MENUEDITOR_BENCH_WIDGETS
#include <QApplication>
using Application = QApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Made first, so that Qt takes its own options out before unrecognized ones are reported.
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyRefused ? 1 : 0;
}
