#!/usr/bin/env bash
# Compiles every source of src/ for Windows in syntax-only mode with the MinGW-w64 cross compiler,
# against Qt's Linux headers with Q_OS_WIN active, so the Windows-only branches (the executable's
# path, the file browser) keep compiling on a Linux machine. Nothing is linked or written.
#   windows-syntax-check.sh [5|6]...     the Qt major versions to check against (default: 5 and 6)
# Needs g++-mingw-w64-x86-64-posix and the build's packages (installed when missing, as root or
# through sudo). Fails on any error; the flags are those src/ is built with.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(5 6)

for v in "${versions[@]}"; do
    if [ "$v" != 5 ] && [ "$v" != 6 ]; then
        echo "Unknown Qt major version: $v (5 or 6)" >&2
        exit 2
    fi
done
bash scripts/install-deps.sh
bash scripts/install-deps.sh --only g++-mingw-w64-x86-64-posix

cxx=x86_64-w64-mingw32-g++-posix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -d '' sources < <(find src -name '*.cpp' -print0 | sort -z)
failed=0
for v in "${versions[@]}"; do
    qt_include=/usr/include/x86_64-linux-gnu/qt$v
    if [ "$v" = 5 ]; then uic=/usr/lib/qt5/bin/uic; else uic=/usr/lib/qt6/libexec/uic; fi

    # The form headers as the build generates them (the same options as AUTOUIC_OPTIONS in
    # CMakeLists.txt: the main window's texts in "MainWindow", every dialog's in "Dialog").
    forms=$work/qt$v
    mkdir -p "$forms"
    for ui in forms/*.ui; do
        name=$(basename "$ui" .ui)
        tr=dialogTr
        [ "$name" = select ] && tr=mainWindowTr
        "$uic" --tr "$tr" --include windows/FormTr.h "$ui" -o "$forms/ui_$name.h"
    done

    # Qt's folders as system headers: the warnings are about our code, not Qt's.
    flags=(-std=c++17 -fsyntax-only -DUNICODE -D_UNICODE
        -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_FOREACH
        -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wconversion -Werror
        -I"$root/src" -I"$forms"
        -isystem "$qt_include" -isystem "$qt_include/QtCore" -isystem "$qt_include/QtGui"
        -isystem "$qt_include/QtWidgets" -isystem "$qt_include/QtConcurrent" -isystem "$qt_include/QtNetwork")
    echo "Windows syntax check with Qt $v: ${#sources[@]} sources"
    if ! printf '%s\0' "${sources[@]}" |
        xargs -0 -n 1 -P "${JOBS:-2}" bash -c '"$0" "$@" || { echo "FAILED: ${*: -1}" >&2; exit 1; }' \
            "$cxx" "${flags[@]}"; then
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "Windows syntax check FAILED (see the errors above)." >&2
    exit 1
fi
echo "Windows syntax check passed."
