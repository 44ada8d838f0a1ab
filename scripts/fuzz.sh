#!/usr/bin/env bash
# Builds the store fuzzer with clang and runs it for a bounded time (not part of CI).
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]     SECONDS defaults to 600
# New inputs collect in build-fuzz/corpus (the seeds in fuzz/corpus stay untouched); a failing
# input is written to build-fuzz/artifacts/ and makes the script fail. Replay one with
#   build-fuzz/fuzz/fuzz_store build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF \
    -DQUORVEL_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target fuzz_store

mkdir -p "$build/corpus" "$build/artifacts"
# One job: the machine's cores are shared.
exec "$build/fuzz/fuzz_store" \
    -max_total_time="$seconds" \
    -max_len=4096 \
    -timeout=10 \
    -dict=fuzz/store.dict \
    -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 \
    "$@" \
    "$build/corpus" fuzz/corpus
