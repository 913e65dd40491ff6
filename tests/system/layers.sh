#!/usr/bin/env bash
# The layers, lowest first: state (record, error, checked arithmetic) -> render -> operations
# (the rest of core/) -> ui. Fails when an include runs from a lower layer to a higher one, or
# when anything below ui/ includes Qt. Usage: layers.sh source-folder
set -u
cd "$1" || exit 2
state="core/error.h core/state.h core/checked.h core/checked.cpp"
failures=0

# layer_of FILE-OR-HEADER: 0 state, 1 render, 2 operations, 3 ui
layer_of() {
  case " $state " in *" $1 "*) echo 0; return ;; esac
  case $1 in render/*) echo 1 ;; core/*) echo 2 ;; ui/*) echo 3 ;; *) echo 9 ;; esac
}

for file in core/* render/* ui/*; do
  case $file in *.h | *.cpp) ;; *) continue ;; esac
  own=$(layer_of "$file")
  while IFS= read -r header; do
    if [ "$own" -lt 3 ] && [[ $header == Q* || $header == qt* ]]; then
      echo "FAIL $file includes <$header>: Qt belongs to ui/ only"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
  while IFS= read -r header; do
    [ "$(layer_of "$header")" -le "$own" ] && continue
    echo "FAIL $file includes \"$header\", a higher layer"
    failures=$((failures + 1))
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep '/')
done
[ "$failures" -eq 0 ] || exit 1
echo "every include runs downwards; nothing below ui/ includes Qt"
