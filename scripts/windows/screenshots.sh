#!/usr/bin/env bash
# Unpacks the Windows zip into a throw-away folder, starts quorvel.exe under Wine on a private Xvfb
# display, checks that it creates its two data files beside itself and shows its main window, and
# captures the screen. Then the cross-built capture program (scripts/screenshot_tool) reaches the
# folder window and the search window through the buttons, under Wine, on a small sample store.
# Writes docs/screenshots/windows-{main,folder,search}.png.
#   screenshots.sh dist/quorvel-windows-x64.zip
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/env.sh"
# A Wine prefix of its own: the font links set up for the screenshots slow every later test run's
# message boxes down many times over.
export WINEPREFIX="$quorvel_cache/wine-screenshots"
zip="$(realpath "$1")"
shots="$quorvel_root/docs/screenshots"
bash "$quorvel_root/scripts/install-deps.sh" --only unzip imagemagick fonts-noto-cjk xvfb xauth

work="$(mktemp -d)"
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    /usr/lib/wine/wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -br -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

"$here/wine-fonts.sh"

unzip -q "$zip" -d "$work"
program="$work/quorvel-windows-x64"
"$here/wine-run.sh" "$program/quorvel.exe" &
app=$!
for _ in $(seq 120); do
    [ -f "$program/data.json" ] && [ -f "$program/path.json" ] && break
    sleep 0.5
done
if ! [ -f "$program/data.json" ] || ! [ -f "$program/path.json" ]; then
    echo "quorvel.exe did not create data.json and path.json beside itself under Wine" >&2
    exit 1
fi
echo "quorvel.exe created: $(cd "$program" && ls data.json path.json | tr '\n' ' ')"
sleep 5 # time to show and paint the main window
mkdir -p "$shots"
import -window root "$work/screen.png"
convert "$work/screen.png" -trim +repage "$shots/windows-main.png"
kill "$app" 2>/dev/null || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
wait "$app" 2>/dev/null || true
app=

# The folder and search windows, reached through the buttons by the capture program, on a sample
# store with an ASCII-named sample folder (Wine hands arguments over in the ANSI code page).
cmake --build "$quorvel_windows_build" --target quorvel_screenshots
tool="$work/tool"
mkdir -p "$tool"
cp "$quorvel_windows_build/bin/quorvel_screenshots.exe" "$tool/"
quorvel_deploy_runtime "$tool" tests
sample="$work/sample"
mkdir -p "$sample/旅行照片" "$work/shots"
for f in 年度报告.docx 项目计划.xlsx 租房合同.pdf 会议纪要.txt 预算.csv readme.md; do
    printf 'sample\n' >"$sample/$f"
done
rm -f "$program/data.json" "$program/path.json"
printf '%s' '{"mark_all": ["工作", "个人", "重要", "照片"], "mark": {"工作": ["年度报告.docx", "项目计划.xlsx"], "个人": ["旅行照片"], "重要": ["年度报告.docx"], "照片": ["旅行照片"]}, "file": {"年度报告.docx": ["工作", "重要"], "项目计划.xlsx": ["工作"], "旅行照片": ["个人", "照片"]}, "file_all": ["年度报告.docx", "项目计划.xlsx", "旅行照片"]}' \
    >"$program/data.json"
winsample="$("$here/wine-run.sh" winepath -w "$sample" 2>/dev/null | tr -d '\r')"
printf '{"年度报告.docx": "%s", "项目计划.xlsx": "%s", "旅行照片": "%s"}' \
    "${winsample//\\//}/年度报告.docx" "${winsample//\\//}/项目计划.xlsx" "${winsample//\\//}/旅行照片" \
    >"$program/path.json"
# The Qt file dialog instead of the native one, which the capture program cannot answer.
winpath() { "$here/wine-run.sh" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
"$here/wine-run.sh" "$tool/quorvel_screenshots.exe" "$(winpath "$program")" "$(winpath "$sample")" \
    "$(winpath "$work/shots")" -platform windows:dialogs=none || true
for pair in 07-folder:folder 09-search-names:search; do
    if [ -f "$work/shots/white-${pair%%:*}.png" ]; then
        cp "$work/shots/white-${pair%%:*}.png" "$shots/windows-${pair##*:}.png"
    else
        echo "No capture of the ${pair##*:} window" >&2
    fi
done
echo "Screenshots: docs/screenshots/windows-{main,folder,search}.png"
