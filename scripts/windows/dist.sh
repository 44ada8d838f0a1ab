#!/usr/bin/env bash
# Writes dist/quorvel-windows-x64.zip, a portable program folder: quorvel.exe with the Qt and MinGW
# DLLs, the platform and style plugins, Qss/qss.css and Qss/icon/tag.ico. Then unpacks it, starts
# it under Wine and takes the screenshots (screenshots.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/env.sh"

"$here/build.sh"

name=quorvel-windows-x64
dist="$quorvel_root/dist"
stage="$dist/$name"
rm -rf "$stage" "$dist/$name.zip"
mkdir -p "$stage/Qss/icon"
cp "$quorvel_windows_build/bin/quorvel.exe" "$stage/"
quorvel_deploy_runtime "$stage"
cp "$quorvel_root/Qss/qss.css" "$stage/Qss/"
cp "$quorvel_root/Qss/icon/tag.ico" "$stage/Qss/icon/"
x86_64-w64-mingw32-strip "$stage"/*.dll "$stage"/*/*.dll "$stage/quorvel.exe"
(cd "$dist" && zip -qr9 "$name.zip" "$name")
rm -rf "$stage"
echo "Wrote dist/$name.zip ($(du -h "$dist/$name.zip" | cut -f1))"

"$here/screenshots.sh" "$dist/$name.zip"
