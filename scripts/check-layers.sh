#!/usr/bin/env bash
# Fails when a source of src/ includes a header of its own layer's upper neighbours, or names a
# header of src/ without its folder. The layers, from the bottom up: json, store, rules, windows,
# app; each may include its own folder and the ones below it.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(json store rules windows app)
failed=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    layer=${layers[$i]}
    above=("${layers[@]:$((i + 1))}")
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            header=${line#*\"}
            header=${header%\"*}
            folder=${header%%/*}
            if [ "$folder" = "$header" ]; then
                # a bare name: only generated form headers and moc files are allowed
                case $header in ui_*.h | *.moc) continue ;; esac
                echo "$file: \"$header\" names no folder"
                failed=1
                continue
            fi
            for up in "${above[@]}"; do
                if [ "$folder" = "$up" ]; then
                    echo "$file: $layer includes $header, a layer above it"
                    failed=1
                fi
            done
        done < <(grep -E '^\s*#\s*include\s+"' "$file" || true)
    done < <(find "src/$layer" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
if [ "$failed" -ne 0 ]; then
    echo "Layer check FAILED: includes run only downward, app -> windows -> rules -> store -> json." >&2
    exit 1
fi
echo "Layer check passed."
