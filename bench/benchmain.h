#pragma once

// The one main of the benchmark programs (benchmain.cpp, linked into each by
// menueditor_add_benchmark): it makes the application, a QApplication for the programs that
// show widgets, reads Google Benchmark's flags, has the program register its benchmarks and
// runs those the flags select.

// A refused operation would measure nothing; a benchmark that meets one fails the run.
inline bool anyRefused = false;

// Each benchmark program's own: registers its benchmarks, once the application is made and
// the flags are read.
void registerBenchmarks();
