#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program from an empty folder:
# it must find its table in the installed data folder and open its window, not fail.
# Usage: installed_program.sh build-folder
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
mkdir "$work/elsewhere"
cd "$work/elsewhere"
QT_QPA_PLATFORM=offscreen timeout 3 "$work/prefix/bin/diffraction" 2>"$work/err"
status=$?
# 124: still running when the time was up, that is, the window was open and waiting.
if [ "$status" -ne 124 ] || grep -q '^дифракция:' "$work/err"; then
  echo "FAIL: status $status"; cat "$work/err"; exit 1
fi
echo "the installed program found its table"
