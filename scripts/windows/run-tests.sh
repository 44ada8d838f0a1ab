#!/usr/bin/env bash
# Runs every test program of the Windows build under Wine, headless: an Xvfb display of its own
# (Wine asks for one even when Qt draws offscreen) and Qt's offscreen platform.
#   run-tests.sh [ctest arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/env.sh"

"$here/build.sh"

# A display number nobody uses.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    wineserver -k 2>/dev/null || /usr/lib/wine/wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# One wineserver for the whole run instead of one per test program.
"$here/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
(/usr/lib/wine/wineserver -p 2>/dev/null || wineserver -p 2>/dev/null || true)

start=$(date +%s)
status=0
# One at a time: the test programs share the stand-in explorer.exe beside them.
ctest --test-dir "$quorvel_windows_build" --output-on-failure "$@" || status=$?
echo "The Windows tests ran under Wine in $(( $(date +%s) - start )) s"
exit $status
