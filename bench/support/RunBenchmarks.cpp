/*
 * Sets up memory reuse before the library starts; an unrecognized argument returns 1 and no
 * benchmark runs.
 */
#include "RunBenchmarks.h"

#include "store/DocumentMemory.h"

#include <benchmark/benchmark.h>

using namespace tagstore;

int runBenchmarks(int argc, char **argv) {
    keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
