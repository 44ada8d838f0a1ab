#!/usr/bin/env bash
# Rebuilds Qss/icon/tag.ico from Qss/icon/tag.svg: the SVG is rendered anew at each icon size (a
# small icon drawn from the vector stays sharp, a scaled-down big one does not) and the renders are
# packed into one ICO. Needs rsvg-convert (librsvg2-bin) and ImageMagick; installs them when
# missing and run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

svg=Qss/icon/tag.svg
ico=Qss/icon/tag.ico
sizes=(16 20 24 32 40 48 64 128 256)

need=()
command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
# ImageMagick 6 calls it convert, 7 calls it magick.
if command -v magick >/dev/null 2>&1; then
    im=(magick)
elif command -v convert >/dev/null 2>&1; then
    im=(convert)
else
    need+=(imagemagick)
    im=(convert)
fi
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${need[*]} (install them, or run this as root)" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

renders=()
for s in "${sizes[@]}"; do
    rsvg-convert --width "$s" --height "$s" --keep-aspect-ratio "$svg" --output "$work/$s.png"
    renders+=("$work/$s.png")
done
# 256 px is stored PNG-compressed (Windows reads that); the small sizes stay plain bitmaps.
"${im[@]}" "${renders[@]}" -background none "$ico"
echo "Wrote $ico (${sizes[*]} px)"
