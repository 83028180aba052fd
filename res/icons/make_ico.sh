#!/usr/bin/env bash
# Builds tessarin.ico from the PNG renderings beside it. Current Windows takes
# the 256-pixel PNG image (Explorer's large views, the taskbar at high
# scaling) and the 32-bit images with alpha at 48, 32, 24 and 16 pixels (24
# is the small icon at 150 %). Older systems and 256-colour displays take the
# classic images: 48, 32 and 16 pixels, each in 16 colours, 256 colours and
# 24-bit colour, with transparency as a one-bit mask. Needs ImageMagick and
# icoutils; run it after changing the PNGs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The real ImageMagick, not a wrapper earlier on the PATH.
convert=/usr/bin/convert

images=(-r "$here/tessarin-256.png")
for size in 48 32 24 16; do
    images+=(-b 32 "$here/tessarin-$size.png")
done
for size in 48 32 16; do
    png="$here/tessarin-$size.png"
    "$convert" "$png" -channel A -threshold 50% +channel \
        \( +clone -alpha extract \) -delete 0 "$work/mask-$size.png"
    # One colour of each palette stays free for the transparent pixels.
    for colours in 15 255; do
        "$convert" "$png" -background black -alpha remove -alpha off +dither -colors "$colours" \
            "$work/mask-$size.png" -alpha off -compose CopyOpacity -composite \
            "$work/$colours-$size.png"
    done
    "$convert" "$png" -channel A -threshold 50% +channel "$work/24-$size.png"
    images+=(-b 4 "$work/15-$size.png" -b 8 "$work/255-$size.png" -b 24 "$work/24-$size.png")
done
icotool -c -o "$here/tessarin.ico" "${images[@]}"
icotool -l "$here/tessarin.ico"
