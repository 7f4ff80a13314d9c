#!/bin/sh
# Renders the committed PNG icons from the SVGs (rsvg-convert, Debian package librsvg2-bin).
# The PNGs are committed so the host build, which compiles some of them into the executable,
# needs no SVG renderer; run this after changing either SVG and commit the result.
set -eu
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256 512; do
  # The small drawing has heavier strokes and no margin, so it stays readable at menu sizes.
  source=app.veridex.desktop.svg
  [ "$size" -le 24 ] && source=app.veridex.desktop-small.svg
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$source" --output "${size}x${size}/app.veridex.desktop.png"
done
