#!/usr/bin/env bash
# Cross-builds Quorvel for 64-bit Windows into build-windows/ (quorvel.exe in bin/, the test
# programs in tests/), each with the DLLs it needs beside it. Builds Qt for Windows first when the
# cache has none.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"

quorvel_windows_deps
"$quorvel_root/scripts/windows/build-qt.sh" >/dev/null
qt="$(quorvel_qt_prefix)"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
start=$(date +%s)
cmake -S "$quorvel_root" -B "$quorvel_windows_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$quorvel_root/cmake/windows/mingw-w64-posix.cmake" \
    -DQUORVEL_QT_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$quorvel_windows_build" -j "${QUORVEL_JOBS:-2}"
quorvel_deploy_runtime "$quorvel_windows_build/bin"
quorvel_deploy_runtime "$quorvel_windows_build/tests" tests
echo "Quorvel for Windows built in $(( $(date +%s) - start )) s into $quorvel_windows_build"
