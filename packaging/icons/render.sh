#!/usr/bin/env bash
# Renders the PNG icons from menueditor.svg; run it after changing the drawing and commit the
# PNG files with it (the build takes them as they are, so it needs no SVG renderer).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" menueditor.svg --output "menueditor-$size.png"
done
