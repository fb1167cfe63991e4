#pragma once

#include <map>
#include <string>

// Per-frame times (nanoseconds) of the runs of this process, by benchmark
// name, for the ratios printed after the runs.
std::map<std::string, double>& BenchResults();

// Runs every registered benchmark with the command line's options, then
// prints the ratios between runs. Returns the process's exit status.
int RunBenchmarksAndSummarise(int argc, char** argv);
