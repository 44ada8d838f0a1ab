#!/usr/bin/env bash
# Rebuilds Qss/icon/tag.ico and Qss/icon/tag-256.png from Qss/icon/tag.svg: the SVG is rendered anew
# at each icon size (a small icon drawn from the vector stays sharp, a scaled-down big one does not)
# and the renders are packed into one ICO; the 256 px render is also the Linux menu's bitmap icon. Needs rsvg-convert (librsvg2-bin) and ImageMagick; installs them when
# missing (as root or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

svg=Qss/icon/tag.svg
ico=Qss/icon/tag.ico
png=Qss/icon/tag-256.png
sizes=(16 20 24 32 40 48 64 128 256)

bash scripts/install-deps.sh --only librsvg2-bin imagemagick
# ImageMagick 6 calls it convert, 7 calls it magick.
if command -v magick >/dev/null 2>&1; then
    im=(magick)
else
    im=(convert)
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
cp "$work/256.png" "$png"
echo "Wrote $ico (${sizes[*]} px) and $png"
