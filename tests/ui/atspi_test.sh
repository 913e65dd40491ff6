#!/usr/bin/env bash
# The window as a screen reader reads it: the program on a virtual X server under openbox (a
# window is active only under a window manager, and only an active window takes its keys F1 and
# F5) with Qt's AT-SPI bridge on, on a D-Bus session bus of its own, read from outside by
# atspi_test.py (Debian's python3-pyatspi). Usage: atspi_test.sh program  (run inside
# dbus-run-session)
set -u
here=$(dirname "$0")
source "$here/../../tools/window.sh"
work=$(mktemp -d)
x_server="" app="" wm=""
trap '[ -z "$wm" ] || kill "$wm" 2> /dev/null || true; end_window_work' EXIT
start_x_server "$work" || exit 1
openbox > "$work/openbox.log" 2>&1 &
wm=$!
sleep 1  # it takes the screen before the window opens
cd "$(dirname "$1")" || exit 1
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" 2> "$work/err" &
app=$!
id=$(wait_for_window $app 30) || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
xdotool windowactivate --sync "$id"
timeout 120 /usr/bin/python3 "$here/atspi_test.py"
