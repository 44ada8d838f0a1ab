#!/usr/bin/env bash
# Captures every window of Quorvel in each of its three skins into docs/screenshots/*.png. Run on
# demand, not in CI:
#
#   scripts/screenshots.sh [BUILD_DIR]          (default: build)
#
# Everything runs on a private virtual X display (Xvfb) with a throw-away program folder that holds
# the deployed White sheet and icon and a small sample store, so the user's own data is never
# touched. First the real program, BUILD_DIR/bin/quorvel, is started there and its main window
# captured as a user sees it at start (startup.png). Then the capture program quorvel_screenshots
# (scripts/screenshot_tool) starts the application the same way, chooses each skin through the
# main window's menu, reaches every window through its buttons and grabs it
# (<skin>-<nn>-<window>.png).
#
# Needs the Debian packages xvfb, xauth, imagemagick and fonts-noto-cjk (installed when missing, as
# root or through sudo) and a configured build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
shots=$root/docs/screenshots

bash scripts/install-deps.sh --only xvfb xauth imagemagick fonts-noto-cjk

if ! cmake --build "$build" --target quorvel quorvel_screenshots; then
    echo "Could not build quorvel and quorvel_screenshots in $build." >&2
    exit 1
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# ---- The sample store ---------------------------------------------------------------------------
program=$work/program
sample=$work/资料
mkdir -p "$program/Qss/icon" "$sample/旅行照片" "$sample/素材" "$sample/归档"
cp "$root/Qss/qss.css" "$program/Qss/qss.css"
cp "$root/Qss/icon/tag.ico" "$program/Qss/icon/tag.ico"
cp "$build/bin/quorvel" "$program/quorvel"
for f in 年度报告.docx 项目计划.xlsx 租房合同.pdf 会议纪要.txt 预算.csv 发票.png readme.md; do
    printf 'sample\n' >"$sample/$f"
done
tagged=(年度报告.docx 项目计划.xlsx 租房合同.pdf 旅行照片 会议纪要.txt)
# The program reads any UTF-8 JSON; it writes its escaped one-line form itself on its first save.
printf '%s' '{"mark_all": ["工作", "个人", "重要", "照片", "合同", "2024", "待办"], "mark": {"工作": ["年度报告.docx", "项目计划.xlsx", "会议纪要.txt"], "个人": ["租房合同.pdf", "旅行照片"], "重要": ["年度报告.docx", "租房合同.pdf"], "照片": ["旅行照片"], "合同": ["租房合同.pdf"], "2024": ["年度报告.docx"], "待办": ["项目计划.xlsx"]}, "file": {"年度报告.docx": ["工作", "重要", "2024"], "项目计划.xlsx": ["工作", "待办"], "租房合同.pdf": ["个人", "合同", "重要"], "旅行照片": ["个人", "照片"], "会议纪要.txt": ["工作"]}, "file_all": ["年度报告.docx", "项目计划.xlsx", "租房合同.pdf", "旅行照片", "会议纪要.txt"]}' \
    >"$program/data.json"
paths=
for f in "${tagged[@]}"; do
    where=$sample/$f
    # One file has moved since it was tagged: the search for moved files finds it again.
    [ "$f" = 会议纪要.txt ] && where=$sample/旧文件夹/$f
    paths+="${paths:+, }\"$f\": \"$where\""
done
printf '{%s}' "$paths" >"$program/path.json"

# ---- A private display --------------------------------------------------------------------------
# A black root and no window manager: a capture of the screen trimmed of black is the window.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi 96 -br -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

rm -rf "$shots"
mkdir -p "$shots"

# ---- The program as a user starts it ------------------------------------------------------------
(cd "$program" && exec ./quorvel) &
app_pid=$!
sleep 3 # time to start and paint
if timeout 20 import -window root "$work/screen.png"; then
    convert "$work/screen.png" -trim +repage "$shots/startup.png"
else
    echo "Could not capture the screen with $build/bin/quorvel on it" >&2
fi
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=

# ---- Every window in every skin -----------------------------------------------------------------
status=0
"$build/bin/quorvel_screenshots" "$program" "$sample" "$shots" || status=$?
echo "Screenshots are in ${shots#"$root"/}"
exit "$status"
