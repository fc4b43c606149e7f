#!/usr/bin/env bash
# Writes the program icon's PNG files in packaging/icons from their drawings: the
# 16, 22, 24 and 32 pixel ones from the pictures drawn by hand pixel by pixel
# (kirlator-N.xpm), the larger ones rendered from the vector drawing (kirlator.svg)
# at each size. Run it after changing a drawing, and commit the PNG files with it;
# the build itself needs neither tool.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32; do
  convert "kirlator-$size.xpm" -strip "png32:kirlator-$size.png"
done
for size in 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" kirlator.svg --output "kirlator-$size.png"
done
