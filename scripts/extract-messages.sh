#!/bin/sh
# Writes the catalogues' template: every text that the programs show, collected with xgettext from
# the calls of engine/Translation.h (Tr, TrC, TrN, Msg, Text, TextN) in the programs' code, each
# flagged as a Qt-style format (%1 to %9) so that msgfmt checks that translations keep its
# placeholders. Comments that begin with "TRANSLATORS:" right before a call go with its text.
#
#   scripts/extract-messages.sh <output.pot>
set -eu
cd "$(dirname "$0")/.."
out=$1

sources=$(find engine ui app cli -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort)
# shellcheck disable=SC2086
xgettext --language=C++ --qt --from-code=UTF-8 --output="$out" \
  --keyword --keyword=Tr:1 --keyword=TrC:1c,2 --keyword=TrN:1,2 --keyword=Msg:1 --keyword=Text:1 \
  --keyword=TextN:1,2 \
  --flag=Tr:1:qt-format --flag=TrC:2:qt-format --flag=TrN:1:qt-format --flag=TrN:2:qt-format \
  --flag=Msg:1:qt-format --flag=Text:1:qt-format --flag=TextN:1:qt-format --flag=TextN:2:qt-format \
  --add-comments=TRANSLATORS: --package-name=Brisko --package-version=2.0.0 \
  --msgid-bugs-address=https://github.com/brisko/brisko/issues \
  --copyright-holder="The Brisko authors" --add-location=file --sort-by-file \
  $sources
