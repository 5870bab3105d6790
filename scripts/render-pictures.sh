#!/bin/sh
# Renders the program's pictures in ui/pictures from their SVG sources and packs the program icon
# into engine/resources (the engine draws it, and the Windows program's resources take it from there):
#
#   scripts/render-pictures.sh
#
# Writes, next to the sources (the icon in engine/resources):
#   brisko-16.png (from brisko-16.svg), brisko-32.png, brisko-48.png, brisko-128.png (from brisko.svg),
#   engine/resources/brisko.ico (those four, directory order 128, 48, 32, 16),
#   analyze.png clean.png about.png settings.png unchecked.png checked.png add.png remove.png (16 x 16),
#   and the same eight at 32 x 32 as <name>-32.png, for the Windows program on high-DPI displays.
# The results are committed, so building never needs this script. Running it twice gives the same
# bytes. Needs rsvg-convert (scripts/install-deps.sh gui-tools) and python3.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
pictures="$root/ui/pictures"

if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render-pictures.sh: rsvg-convert is missing; run scripts/install-deps.sh gui-tools" >&2
  exit 1
fi

# render <source.svg> <size> <target.png>
render() {
  rsvg-convert --format=png --width="$2" --height="$2" "$pictures/$1" --output="$pictures/$3"
}

for glyph in analyze clean about settings unchecked checked add remove; do
  render "$glyph.svg" 16 "$glyph.png"
  render "$glyph.svg" 32 "$glyph-32.png"
done

render brisko-16.svg 16 brisko-16.png
for size in 32 48 128; do
  render brisko.svg "$size" "brisko-$size.png"
done

python3 "$root/scripts/pack-ico.py" "$root/engine/resources/brisko.ico" \
  "$pictures/brisko-128.png" "$pictures/brisko-48.png" "$pictures/brisko-32.png" "$pictures/brisko-16.png"
