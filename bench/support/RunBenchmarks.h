#pragma once

// Runs the registered benchmarks with the memory setting the program itself starts with.
int runBenchmarks(int argc, char **argv);
