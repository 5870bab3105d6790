#!/bin/sh
# Brings the catalogues up to date with the code: collects every text the programs show into
# po/brisko.pot and merges it into po/<language>.po for every language of po/LINGUAS (a new
# language gets a catalogue of its own, made from the template). A new text arrives untranslated, a
# changed one marked fuzzy with its old translation as a suggestion, a text that is gone becomes an
# obsolete entry at the end. Then translate what is untranslated or fuzzy, with any PO editor;
# scripts/check-catalogues.sh says what is still missing.
#
#   scripts/update-catalogues.sh
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/extract-messages.sh po/brisko.pot.new
# The template's header holds the date it was made: keep the old file when nothing else changed.
if [ -f po/brisko.pot ] && [ "$(grep -v '^"POT-Creation-Date:' po/brisko.pot)" = "$(grep -v '^"POT-Creation-Date:' po/brisko.pot.new)" ]; then
  rm po/brisko.pot.new
else
  mv po/brisko.pot.new po/brisko.pot
fi

for language in $(sed 's/#.*//' po/LINGUAS); do
  if [ -f "po/$language.po" ]; then
    msgmerge --quiet --update --backup=none --previous "po/$language.po" po/brisko.pot
  else
    msginit --no-translator --locale="$language.UTF-8" --input=po/brisko.pot --output-file="po/$language.po"
  fi
done
