#!/usr/bin/env bash
# Every C++ file under a layer's folder, at any depth, includes only its own layer and layers
# below it, and names each by its folder ("state/state.h"); Qt is included in ui/ only and the
# browser's API in web/ only; within a layer no two units (a .h and its .cpp) include each other,
# however indirectly. Usage: layers.sh source-folder layer... (the folders, lowest first)
set -u
cd "$1" || exit 2
shift
layers=("$@")
failures=0

# rank LAYER: its place in the order, or nothing when it is not a layer
rank() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done
}

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

for layer in "${layers[@]}"; do
  [ -d "$layer" ] || { fail "$layer: no such folder"; continue; }
  own=$(rank "$layer")
  edges=""  # "unit unit-it-includes", a line each, for the units of this layer
  while IFS= read -r -d '' file; do
    while IFS= read -r header; do
      case $header in
        Q* | qt*) [ "$layer" = ui ] || fail "$file includes <$header>: Qt belongs to ui/ only" ;;
        emscripten*) [ "$layer" = web ] || fail "$file includes <$header>: the browser's API belongs to web/ only" ;;
      esac
    done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
    while IFS= read -r header; do
      target=$(rank "${header%%/*}")
      if [ -z "$target" ]; then
        fail "$file includes \"$header\", which is in no layer"
      elif [ "$target" -gt "$own" ]; then
        fail "$file includes \"$header\", a higher layer"
      fi
      unit=${file%.*} included=${header%.*}
      [ "${header%%/*}" = "$layer" ] && [ "$unit" != "$included" ] &&
        edges+="$unit $included"$'\n'
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | grep '/')
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
  if ! loop=$(printf '%s' "$edges" | tsort 2>&1 >/dev/null); then
    fail "$layer: units that include each other: $(echo "$loop" | sed -n 's/^tsort: \([^ ]*\)$/\1/p' | tr '\n' ' ')"
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "every include runs downwards through ${layers[*]}, with no cycle of units within a layer; Qt only in ui/, the browser only in web/"
