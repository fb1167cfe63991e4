#pragma once

#include <map>
#include <string>

// Per-frame times (nanoseconds) of the runs of this process, by benchmark
// name, for the ratios printed after the runs.
std::map<std::string, double>& BenchResults();
