#!/bin/sh
# Fails when a catalogue of po/LINGUAS misses a text that the programs show, holds one that is
# untranslated or fuzzy, or translates one with other placeholders than the English: the texts are
# collected from the code afresh, each catalogue is merged with them (taking the template's format
# flags, so that every text is checked) and checked with msgfmt --check and msgcmp. Also fails
# when po/brisko.pot does not hold exactly the texts of the code (scripts/update-catalogues.sh
# makes it so). CTest runs it as the test "catalogues".
#
#   scripts/check-catalogues.sh
set -eu
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/extract-messages.sh "$work/brisko.pot"

failed=0
fail() {
  echo "check-catalogues: $*" >&2
  failed=1
}

# The template in the tree: the same texts as the code's, no more and no fewer.
if ! msgcmp --use-untranslated po/brisko.pot "$work/brisko.pot" 2>"$work/pot.log" ||
   ! msgcmp --use-untranslated "$work/brisko.pot" po/brisko.pot 2>>"$work/pot.log"; then
  cat "$work/pot.log" >&2
  fail "po/brisko.pot is not up to date: run scripts/update-catalogues.sh"
fi

for language in $(sed 's/#.*//' po/LINGUAS); do
  po="po/$language.po"
  if [ ! -f "$po" ]; then
    fail "$po is missing"
    continue
  fi
  msgmerge --quiet --no-fuzzy-matching --output-file="$work/$language.po" "$po" "$work/brisko.pot"
  if ! msgfmt --check --output-file=/dev/null "$work/$language.po" 2>"$work/$language.log"; then
    sed "s|$work/$language.po|$po|" "$work/$language.log" >&2
    fail "$po: placeholders, plural forms or header do not match the English"
  fi
  if ! msgcmp "$work/$language.po" "$work/brisko.pot" 2>"$work/$language.log"; then
    sed "s|$work/$language.po|$po|" "$work/$language.log" >&2
    fail "$po misses translations"
  fi
done

[ "$failed" -eq 0 ] || exit 1
echo "check-catalogues: every catalogue of po/LINGUAS is complete"
