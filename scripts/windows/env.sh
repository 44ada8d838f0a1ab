# shellcheck shell=bash
# Shared by the scripts in scripts/windows/: where things live and how the cross tools are found.

quorvel_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
quorvel_cache="${QUORVEL_QT_CACHE:-$HOME/.cache/quorvel}"
quorvel_windows_build="${QUORVEL_WINDOWS_BUILD_DIR:-$quorvel_root/build-windows}"
export WINEPREFIX="${WINEPREFIX:-$quorvel_cache/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"

quorvel_qt_prefix() {
    # Named for its feature set, so that a cached build without Concurrent and Network is not reused.
    echo "$quorvel_cache/qt-5.15.8-mingw64-concurrent-network"
}

# What the cross build, its Qt and the Wine runs need, by Debian package name.
quorvel_windows_deps() {
    bash "$quorvel_root/scripts/install-deps.sh" --only \
        make cmake ninja-build xz-utils perl python3 zip \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        wine64 xvfb xauth fonts-noto-cjk "$@"
}

# The win32-g++ mkspec calls x86_64-w64-mingw32-g++; make that name the posix-thread variant
# (std::thread and friends) whatever the system's alternatives say.
quorvel_posix_mingw_path() {
    local shim="$quorvel_cache/mingw-posix-bin" t
    mkdir -p "$shim"
    for t in gcc g++ cpp; do
        ln -sf "/usr/bin/x86_64-w64-mingw32-$t-posix" "$shim/x86_64-w64-mingw32-$t"
    done
    export PATH="$shim:$PATH"
}

# apt-get source needs deb-src lines for the suites the machine installs from (Debian 12).
quorvel_enable_deb_src() {
    if apt-get source --print-uris qtbase-opensource-src >/dev/null 2>&1; then
        return
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" tee /etc/apt/sources.list.d/quorvel-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    "${sudo[@]}" apt-get update
}

# Copies what a Windows program of this build needs beside it into `dir`: the Qt DLLs, the
# platform, style and icon plugins, and the MinGW runtime DLLs that Qt's own DLLs load.
quorvel_deploy_runtime() {
    local dir="$1" qt
    qt="$(quorvel_qt_prefix)"
    mkdir -p "$dir/platforms" "$dir/styles" "$dir/imageformats"
    cp -u "$qt"/bin/Qt5{Core,Gui,Widgets,Concurrent,Network}.dll "$dir/"
    [ "${2:-}" = tests ] && cp -u "$qt/bin/Qt5Test.dll" "$dir/"
    cp -u "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
    [ "${2:-}" = tests ] && cp -u "$qt/plugins/platforms/qoffscreen.dll" "$dir/platforms/"
    cp -u "$qt/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"
    cp -u "$qt/plugins/imageformats/qico.dll" "$dir/imageformats/"
    local gcc_dir
    gcc_dir="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
    cp -u "$gcc_dir/libgcc_s_seh-1.dll" "$gcc_dir/libstdc++-6.dll" "$dir/"
    cp -u /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$dir/"
}
