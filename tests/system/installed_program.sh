#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program from an empty folder,
# on a virtual X server: it must find its table in the installed data folder and open its window,
# not fail. Usage: installed_program.sh build-folder
set -u
source "$(dirname "$0")/../../tools/window.sh"
work=$(mktemp -d)
x_server="" app=""
trap end_window_work EXIT
cmake --install "$1" --prefix "$work/prefix" > /dev/null || { echo "FAIL: cmake --install"; exit 1; }
mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1
start_x_server "$work" || exit 1
QT_QPA_PLATFORM=xcb "$work/prefix/bin/diffraction" 2> "$work/err" &
app=$!
id=$(wait_for_window $app 30) || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
# Closing the window ends the program: all it had to say is in the file then.
xdotool windowkill "$id"
wait $app
app=""
if grep -q '^дифракция:' "$work/err"; then
  echo "FAIL: the program reported an error"; cat "$work/err"; exit 1
fi
echo "the installed program found its table and opened its window $id"
