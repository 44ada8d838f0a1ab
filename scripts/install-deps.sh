#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, and only those that are
# missing, so a machine that has them all is left alone and needs no network.
#   install-deps.sh [--run]          the build and the tests (--run: and the interactive program)
#   install-deps.sh --ci             the build, the tests and every check of .ci/run
#   install-deps.sh --only PKG...    just these packages (the scripts' own tools)
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools
    qtbase5-dev qtbase5-dev-tools
    libbenchmark-dev
    # The allocator the program uses on Linux.
    libjemalloc-dev
    # The hash that compares the data files with the documents in memory.
    libxxhash-dev
    # The install test validates the desktop entry.
    desktop-file-utils
    # Chinese glyphs: the window tests measure the widths of the windows' texts in them, and the
    # program shows them.
    fonts-noto-cjk
)
if [ "${1:-}" = "--run" ]; then
    # What the interactive program needs beyond the build and the tests: the desktop opener.
    packages+=(xdg-utils)
elif [ "${1:-}" = "--ci" ]; then
    # The multi-configuration build, the format check and the Windows syntax check.
    packages+=(ninja-build clang-format g++-mingw-w64-x86-64-posix)
elif [ "${1:-}" = "--only" ]; then
    shift
    packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "These Debian packages are missing and this is not root: ${missing[*]}" >&2
    exit 1
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
