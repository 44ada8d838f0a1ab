#!/usr/bin/env bash
# Runs one Windows program under Wine: CTest's emulator for the cross-built tests, and the
# launcher for the other scripts here. Needs an X display (Wine asks for one even when Qt draws
# offscreen); run-tests.sh and dist.sh start an Xvfb of their own.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-${QUORVEL_QT_CACHE:-$HOME/.cache/quorvel}/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration or Mono/Gecko prompts in a prefix made here.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"

# Wine keeps the QT_* variables of Linux from its programs; WINEQT_* reach them as QT_*.
for name in $(compgen -e); do
    case "$name" in QT_*) export "WINE$name=${!name}" ;; esac
done

wine=/usr/lib/wine/wine64
command -v "$wine" >/dev/null 2>&1 || wine="$(command -v wine64 || command -v wine)"

# A console program's output is lost when Wine has no terminal to give it (under CTest), so a
# test program writes its report to a file, shown here once it ends.
case "$(basename "$1")" in
tst_*.exe)
    report="$(mktemp)"
    for attempt in 1 2 3; do
        status=0
        "$wine" "$@" -o "Z:${report//\//\\},txt" || status=$?
        # An empty report means Wine never started the program (seen now and then right after
        # another one ended); that is no result of the test, so it is started again.
        [ -s "$report" ] && break
        echo "wine-run: $(basename "$1") did not start under Wine (status $status), attempt $attempt" >&2
        sleep 1
    done
    cat "$report"
    rm -f "$report"
    exit $status
    ;;
esac
exec "$wine" "$@"
