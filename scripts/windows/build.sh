#!/usr/bin/env bash
# Cross-builds Quorvel for 64-bit Windows into build-windows/ (quorvel.exe in bin/, the test
# programs in tests/), each with the DLLs it needs beside it. Builds Qt for Windows first when the
# cache has none.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"

quorvel_windows_deps
"$quorvel_root/scripts/windows/build-qt.sh"
qt="$(quorvel_qt_prefix)"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
start=$(date +%s)
cmake -S "$quorvel_root" -B "$quorvel_windows_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$quorvel_root/cmake/windows/mingw-w64-posix.cmake" \
    -DQUORVEL_QT_PREFIX="$qt" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
cmake --build "$quorvel_windows_build" -j "${QUORVEL_JOBS:-2}"
# A GUI program opens no console window, and Explorer shows its icon from the resource.
exe="$quorvel_windows_build/bin/quorvel.exe"
# Read whole first: grep -q would stop reading early and, with pipefail, fail the check.
headers="$(x86_64-w64-mingw32-objdump -p "$exe")"
if ! grep -q 'Subsystem.*Windows GUI' <<<"$headers"; then
    echo "quorvel.exe is not a Windows GUI program: it would open a console window" >&2
    exit 1
fi
# An icon group (resource type 14) at the top of the resource tree.
if ! grep -qE '^[0-9a-f]+   Entry: ID: 0x00000e' <<<"$headers"; then
    echo "quorvel.exe has no icon resource" >&2
    exit 1
fi
quorvel_deploy_runtime "$quorvel_windows_build/bin"
quorvel_deploy_runtime "$quorvel_windows_build/tests" tests
echo "Quorvel for Windows built in $(( $(date +%s) - start )) s into $quorvel_windows_build"
