#!/usr/bin/env bash
# `make clean` followed by a build keeps the tags a user made with `make run`, on a scratch build
# folder of its own (never a developer's build):
#   check_clean.sh SOURCE_DIR SCRATCH_DIR [CMAKE_ARGS...]
set -euo pipefail
source_dir=$1
scratch=$2
shift 2

fail() {
    echo "clean check: $*" >&2
    exit 1
}

rm -rf "$scratch"
build=$scratch/build
mkdir -p "$build/bin/Qss/icon" "$build/CMakeFiles/quorvel.dir"
tags='{"mark_all": ["\u5de5\u4f5c"], "file_all": ["a.txt"], "mark": {"\u5de5\u4f5c": ["a.txt"]}, "file": {"a.txt": ["\u5de5\u4f5c"]}}'
paths='{"a.txt": "/home/user/a.txt"}'
printf '%s' "$tags" >"$build/bin/data.json"
printf '%s' "$paths" >"$build/bin/path.json"
echo old >"$build/bin/quorvel"
echo old >"$build/bin/Qss/qss.css"
echo old >"$build/CMakeCache.txt"
echo old >"$build/CMakeFiles/quorvel.dir/run.cpp.o"

expect_data() {
    [ "$(cat "$build/bin/data.json")" = "$tags" ] || fail "$1: data.json lost or changed"
    [ "$(cat "$build/bin/path.json")" = "$paths" ] || fail "$1: path.json lost or changed"
}

output=$(make -s -C "$source_dir" clean BUILD_DIR="$build")
expect_data "make clean"
left=$(cd "$build" && find . ! -type d | sort | tr '\n' ' ')
[ "$left" = "./bin/data.json ./bin/path.json " ] || fail "make clean left more than the data: $left"
case "$output" in
*"$build/bin/data.json"*"$build/bin/path.json"*) ;;
*) fail "make clean does not say where the data is: $output" ;;
esac

# A build into the cleaned folder: configure, then the program folder.
cmake -S "$source_dir" -B "$build" -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF "$@" >/dev/null ||
    fail "configure failed"
cmake --build "$build" --target program_folder >/dev/null || fail "build failed"
expect_data "the build after make clean"
cmp -s "$source_dir/Qss/qss.css" "$build/bin/Qss/qss.css" || fail "the build did not lay out bin/"

# A folder that is a source tree is never cleaned.
mkdir -p "$scratch/tree"
touch "$scratch/tree/CMakeLists.txt" "$scratch/tree/main.cpp"
if make -s -C "$source_dir" clean BUILD_DIR="$scratch/tree" 2>/dev/null; then
    fail "make clean accepted a source tree as the build folder"
fi
[ -e "$scratch/tree/main.cpp" ] || fail "make clean removed files of a source tree"

rm -rf "$scratch"
echo "clean check passed"
