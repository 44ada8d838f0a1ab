#!/usr/bin/env bash
# Fails when a test of the last `make test` in BUILD_DIR skipped anything that is not listed in
# tests/expected-skips.txt: on a CI machine a skip is a test that did not run, not a pass. Reads the
# reports the tests leave in BUILD_DIR/test-logs/ (CTest shows no output of a passing test).
#   check-skips.sh [BUILD_DIR]
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
# A relative BUILD_DIR not found from here is the source folder's, as the Makefile takes it.
if [ "${build#/}" = "$build" ] && [ ! -d "$build" ]; then
    build=$source/$build
fi
logs=$build/test-logs
allowList=$source/tests/expected-skips.txt

shopt -s nullglob
reports=("$logs"/*.txt)
if [ ${#reports[@]} -eq 0 ]; then
    echo "No test reports in $logs: run make test first." >&2
    exit 1
fi

# "TEST: Class::function(row)" lines; comments and blank lines left out.
allowed=()
while IFS= read -r line; do
    case $line in '' | '#'*) continue ;; esac
    allowed+=("$line")
done <"$allowList"

isAllowed() {
    local test=$1 skipped=$2 entry name
    for entry in "${allowed[@]}"; do
        [ "${entry%%: *}" = "$test" ] || continue
        name=${entry#*: }
        # The SKIP line is the name, a space and the test's message.
        if [ "$skipped" = "$name" ] || [ "${skipped#"$name" }" != "$skipped" ]; then
            return 0
        fi
    done
    return 1
}

unexpected=0
expected=0
for report in "${reports[@]}"; do
    test=$(basename "$report" .txt)
    while IFS= read -r line; do
        skipped=${line#SKIP   : }
        if isAllowed "$test" "$skipped"; then
            echo "expected skip  $test: $skipped"
            expected=$((expected + 1))
        else
            echo "UNEXPECTED SKIP  $test: $skipped"
            unexpected=$((unexpected + 1))
        fi
    done < <(grep -a '^SKIP   : ' "$report" || true)
done

echo "${#reports[@]} test reports: $expected expected skips, $unexpected unexpected."
if [ $unexpected -ne 0 ]; then
    echo "Install what the skipped tests need (scripts/install-deps.sh), or, for a skip that is" >&2
    echo "right on Linux, add it to $allowList with the reason." >&2
    exit 1
fi
