#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick 6 (Debian's imagemagick package) so that they can be
# redrawn from this file; the PNGs it writes are kept in the repository and built into the executable.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
im=/usr/bin/convert
# No time stamps in the files, so that redrawing gives the same bytes.
png=(-define png:exclude-chunks=date,time,tIME +set date:create +set date:modify)

# The application icon, 128 x 128 with alpha: an open white envelope holding a yellow card with a white "@".
$im -size 128x128 xc:none \
    -stroke '#7a869a' -strokewidth 2 \
    -fill '#eef2f7' -draw 'polygon 8,66 64,28 120,66' \
    -fill '#f6c21c' -stroke '#b8860b' -draw 'roundrectangle 24,10 104,92 5,5' \
    -font DejaVu-Sans-Bold -pointsize 58 -stroke '#a0740a' -strokewidth 1.5 -fill white \
    -gravity north -annotate +0+6 '@' -gravity northwest \
    -stroke '#7a869a' -strokewidth 2 -fill white \
    -draw 'polygon 8,66 64,100 120,66 120,120 8,120' \
    -fill none -draw 'polyline 8,120 52,90' -draw 'polyline 120,120 76,90' \
    "${png[@]}" PNG32:icons/parvane.png

# The menu images, 16 x 16 with a transparent background; the number is the image's index.
$im -size 16x16 xc:none +antialias \
    -fill '#2e9e3e' -stroke none -draw 'rectangle 4,0 11,2' \
    -fill '#5b3a1a' -draw 'rectangle 3,4 12,15' \
    -fill '#fff3c4' -draw 'rectangle 4,5 11,15' \
    -fill '#a0662b' -stroke '#5b3a1a' -draw 'polygon 4,5 9,7 9,15 4,15' \
    -fill '#f6c21c' -stroke none -draw 'point 8,11' \
    "${png[@]}" PNG32:images/0-exit.png

$im -size 16x16 xc:none +antialias \
    -fill white -stroke '#5a6270' -draw 'rectangle 1,1 9,11' \
    -stroke '#9aa3b0' -draw 'line 3,4 7,4' -draw 'line 3,6 7,6' -draw 'line 3,8 6,8' \
    -fill white -stroke '#5a6270' -draw 'rectangle 6,5 14,15' \
    -stroke '#9aa3b0' -draw 'line 8,8 12,8' -draw 'line 8,10 12,10' -draw 'line 8,12 11,12' \
    "${png[@]}" PNG32:images/1-copy.png

$im -size 16x16 xc:none +antialias \
    -fill '#b07a3c' -stroke '#6b4420' -draw 'rectangle 1,2 11,15' \
    -fill '#c8ccd2' -stroke '#6a7079' -draw 'rectangle 4,0 8,3' \
    -fill white -stroke '#5a6270' -draw 'rectangle 6,5 14,15' \
    -stroke '#9aa3b0' -draw 'line 8,8 12,8' -draw 'line 8,10 12,10' -draw 'line 8,12 11,12' \
    "${png[@]}" PNG32:images/2-clipboard.png

$im -size 16x16 xc:none +antialias \
    -fill '#2a4f8f' -stroke '#17305a' -draw 'polygon 1,1 13,1 15,3 15,15 1,15' \
    -fill '#c8ccd2' -stroke none -draw 'rectangle 4,1 11,6' \
    -fill '#2a4f8f' -draw 'rectangle 9,2 10,5' \
    -fill white -draw 'rectangle 3,9 13,14' \
    -stroke '#9aa3b0' -draw 'line 4,11 12,11' \
    "${png[@]}" PNG32:images/3-save.png

$im icons/parvane.png -filter Lanczos -resize 16x16 "${png[@]}" PNG32:images/4-extract.png

# The cursor, 32 x 32, black and white with transparency, hot spot at the top-left pixel:
# an arrow with a small square holding a plus below and right of its tip.
$im -size 32x32 xc:none +antialias \
    -fill white -stroke black -strokewidth 1 \
    -draw 'polygon 0,0 0,16 4,12 7,18 9,17 6,11 11,11' \
    -draw 'rectangle 12,18 22,28' \
    -stroke black -draw 'line 17,20 17,26' -draw 'line 14,23 20,23' \
    "${png[@]}" PNG32:cursors/drag-copy.png
