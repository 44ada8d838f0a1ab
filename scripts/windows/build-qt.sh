#!/usr/bin/env bash
# Builds Qt 5.15 (qtbase only) for 64-bit Windows with the MinGW-w64 cross compiler, from Debian's
# source package, into a cache folder keyed by version; a finished cache is reused as it is. Runs
# at the lowest priority: it takes long and the machine is shared.
#   build-qt.sh            prints the Qt prefix on its last line
# QUORVEL_QT_CACHE  where the finished Qt goes (default ~/.cache/quorvel)
# QUORVEL_QT_WORK   scratch folder for the source and the build tree (default /tmp/quorvel-qt)
# QUORVEL_JOBS      parallel jobs (default 2)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/env.sh"

qt_version=5.15.8
prefix="$(quorvel_qt_prefix)"
if [ -f "$prefix/.quorvel-complete" ]; then
    echo "Qt $qt_version for Windows: cached in $prefix"
    echo "$prefix"
    exit 0
fi
renice -n 19 -p $$ >/dev/null

quorvel_windows_deps
work="${QUORVEL_QT_WORK:-${TMPDIR:-/tmp}/quorvel-qt}"
jobs="${QUORVEL_JOBS:-2}"
mkdir -p "$work"
src="$work/qtbase-everywhere-src-$qt_version"

if [ ! -f "$src/configure" ]; then
    quorvel_enable_deb_src
    (cd "$work" && apt-get source --download-only qtbase-opensource-src)
    # Only the upstream tarball: Debian's patches are for its Linux build.
    tar -C "$work" -xf "$work"/qtbase-opensource-src_"$qt_version"*.orig.tar.xz
fi

quorvel_posix_mingw_path

build="$work/build-$qt_version"
log="$work/build-$qt_version.log"
echo "Building Qt $qt_version for Windows at the lowest priority (log: $log)"
start=$(date +%s)
if [ ! -f "$build/.configured" ]; then
    mkdir -p "$build"
    # Only what Quorvel uses: Core, Gui, Widgets, Concurrent (its worker jobs), Network (its local
    # sockets), Test and the Windows, offscreen, style and icon plugins. Debian's source drops the bundled sqlite3 and
    # wintab.h, hence no SQL and no tablet events.
    (cd "$build" && MAKEFLAGS="-j$jobs" "$src/configure" \
        -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
        -prefix "$prefix" -release -opensource -confirm-license \
        -nomake examples -nomake tests \
        -no-opengl -no-dbus -no-icu -no-direct2d -no-fontconfig \
        -no-feature-sql -no-sql-sqlite -no-feature-xml \
        -no-feature-printer -no-feature-tabletevent -no-feature-vulkan \
        -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -no-gif -qt-freetype -qt-harfbuzz) >>"$log" 2>&1
    touch "$build/.configured"
fi
if ! make -C "$build" -j"$jobs" >>"$log" 2>&1 || ! make -C "$build" install >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "The Qt build failed; see $log" >&2
    exit 1
fi
touch "$prefix/.quorvel-complete"
echo "Qt $qt_version for Windows built in $(( $(date +%s) - start )) s into $prefix"
echo "$prefix"
