// fire_bench: the frame step benchmarks (registered in step_bench.cpp).

#include "bench/bench_results.h"

int main(int argc, char** argv) { return RunBenchmarksAndSummarise(argc, argv); }
