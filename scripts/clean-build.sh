#!/usr/bin/env bash
# `make clean`: removes a build folder but keeps the data files that `make run` left in its program
# folder, so a rebuild starts with the same tags.
#   clean-build.sh [BUILD_DIR]          (default: build)
set -euo pipefail

build="${1:-build}"
[ -d "$build" ] || exit 0
if [ -e "$build/CMakeLists.txt" ] || [ -e "$build/.git" ]; then
    echo "$build is a source tree, not a build folder: left alone." >&2
    exit 1
fi

# The program's own data: data.json and path.json in bin/ (and, to be safe, in any folder below it).
is_data() {
    case "$1" in
    "$build"/bin/data.json | "$build"/bin/path.json | "$build"/bin/*/data.json | "$build"/bin/*/path.json) return 0 ;;
    *) return 1 ;;
    esac
}

kept=()
while IFS= read -r -d '' f; do
    if is_data "$f"; then
        kept+=("$f")
    else
        rm -f -- "$f"
    fi
done < <(find "$build" -mindepth 1 ! -type d -print0)
# Then every folder left empty, deepest first.
find "$build" -mindepth 1 -depth -type d -empty -delete
if [ ${#kept[@]} -eq 0 ]; then
    rmdir -- "$build" 2>/dev/null || true
    exit 0
fi
echo "Removed the build in $build/ but kept your data:"
printf '  %s\n' "${kept[@]}"
echo "The next build uses them again; delete them by hand to start without tags."
