#!/usr/bin/env bash
# Runs a program on a virtual screen of that size under the openbox window manager, as a
# teacher's desktop has one: under_openbox.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS]. Its exit status
# is the program's.
set -u
size=$1
shift
source "$(dirname "$0")/../../tools/window.sh"
work=$(mktemp -d)
x_server="" app="" wm=""
trap '[ -z "$wm" ] || kill "$wm" 2> /dev/null || true; end_window_work' EXIT
start_x_server "$work" "$size" || exit 1
command -v openbox > /dev/null || { echo "нет openbox: tools/install-deps test ставит его" >&2; exit 1; }
openbox > "$work/openbox.log" 2>&1 &
wm=$!
sleep 1  # it takes the screen before the window opens
QT_QPA_PLATFORM=xcb "$@"
