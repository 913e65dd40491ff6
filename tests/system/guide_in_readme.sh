#!/usr/bin/env bash
# The README's guide for teachers is docs/guide.md word for word, the text the help shows:
# everything between the README's two comments that mark it. Usage: guide_in_readme.sh SOURCE
set -u
cd "$1" || exit 2
readme=$(sed -n '/^<!-- The teacher.s guide: docs\/guide.md/,/^<!-- The end of the guide. -->$/p' README.md |
  sed '1,/-->$/d; $d')
if [ "$readme" != "$(cat docs/guide.md)" ]; then
  echo "FAIL the README's guide differs from docs/guide.md:"
  diff <(echo "$readme") docs/guide.md | head -20
  exit 1
fi
echo "the README's guide is docs/guide.md"
