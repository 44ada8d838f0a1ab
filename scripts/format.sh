#!/usr/bin/env bash
# Formats the C++ sources with the repository's .clang-format (Debian's clang-format 14).
#   format.sh            rewrites the files in place
#   format.sh --check    changes nothing; lists every file that is not formatted and fails if any
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-}"
if [ -z "$clang_format" ]; then
    for candidate in clang-format-14 clang-format; do
        if command -v "$candidate" >/dev/null 2>&1; then
            clang_format=$candidate
            break
        fi
    done
fi
if [ -z "$clang_format" ]; then
    echo "clang-format is not installed (Debian: clang-format)." >&2
    exit 2
fi

mapfile -d '' files < <(find src tests bench fuzz scripts -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)

if [ "${1:-}" != "--check" ]; then
    "$clang_format" -i -- "${files[@]}"
    echo "Formatted ${#files[@]} files with $("$clang_format" --version | head -n 1)."
    exit 0
fi

unformatted=()
for f in "${files[@]}"; do
    if ! "$clang_format" --dry-run --Werror -- "$f" >/dev/null 2>&1; then
        unformatted+=("$f")
    fi
done
if [ ${#unformatted[@]} -eq 0 ]; then
    echo "Format check: all ${#files[@]} source files are formatted."
    exit 0
fi
echo "Format check FAILED: ${#unformatted[@]} of ${#files[@]} source files differ from .clang-format:" >&2
printf '  %s\n' "${unformatted[@]}" >&2
echo "Run 'make format' and commit the result." >&2
exit 1
