# shellcheck shell=bash
# Sourced by the scripts that drive the real window on a virtual X server (tools/screenshot,
# tools/test-package, tools/test-arm64, tests/system/installed_program.sh).

# end_window_work: for `trap end_window_work EXIT`: ends the program $app and the X server
# $x_server when they are set, and removes the folder $work.
end_window_work() {
  [ -z "${app:-}" ] || kill "$app" 2> /dev/null || true
  [ -z "${x_server:-}" ] || kill "$x_server" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}

# start_x_server WORK [WIDTHxHEIGHT]: starts Xvfb on the first free display with a screen of that
# size (1024x768 unless given), exports DISPLAY and sets x_server to the server's process id; the
# server's log is WORK/xvfb.log. The caller ends the server.
start_x_server() {
  local work=$1 size=${2:-1024x768}
  # The server takes the first free display and writes its number to descriptor 3.
  # -noreset: a window closed by the test leaves the server as it is for the next program.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3> "$work/display" \
    > "$work/xvfb.log" 2>&1 &
  x_server=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$x_server" 2> /dev/null || break
    sleep 0.1
  done
  if ! [ -s "$work/display" ]; then
    echo "Xvfb не запустился:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

# wait_for_window PID SECONDS: prints the id of the program's visible window as soon as it is
# there; fails when the process PID ends first or when the time is up.
wait_for_window() {
  local pid=$1 seconds=$2 id
  for _ in $(seq $((seconds * 5))); do
    id=$(xdotool search --onlyvisible --class diffraction 2> /dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$pid" 2> /dev/null || return 1
    sleep 0.2
  done
  return 1
}

# control NAME [SCALE]: the control's left, top, width and height in pixels of the window's client
# area: its place in the layout table (core/window_layout.txt), in twips, times the window's scale
# (1.5 too) over 15, each edge rounded as the window rounds it (to the nearest, ties to even). For
# the controls that stand in the client area itself.
control() {
  local twips
  twips=$(awk -v name="$1" '$1 == name && $2 == "-" { print $3, $4, $5, $6 }' \
    "$(dirname "${BASH_SOURCE[0]}")/../core/window_layout.txt")
  [ -n "$twips" ] || { echo "control: нет такого элемента окна: $1" >&2; return 1; }
  # printf's %.0f rounds ties to even, as the window does.
  awk -v scale="${2:-1}" -v twips="$twips" 'BEGIN {
    split(twips, t, " ")
    left = sprintf("%.0f", t[1] * scale / 15); top = sprintf("%.0f", t[2] * scale / 15)
    printf "%d %d %d %d\n", left, top, sprintf("%.0f", (t[1] + t[3]) * scale / 15) - left,
      sprintf("%.0f", (t[2] + t[4]) * scale / 15) - top }'
}

# scale_of WINDOW: the factor the window's controls stand at, from its size (it is centred in
# the window): the largest at which the layout fits it.
scale_of() {
  # shellcheck disable=SC2034  # all set by the eval, two of them read
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  awk -v w="$WIDTH" -v h="$HEIGHT" '$1 == "window" {
    f = w / int($5 / 15); if (h / int($6 / 15) < f) f = h / int($6 / 15); print f }' \
    "$(dirname "${BASH_SOURCE[0]}")/../core/window_layout.txt"
}

# click_control WINDOW NAME [SCALE]: a click at the middle of the control.
click_control() {
  local left top width height
  read -r left top width height < <(control "$2" "${3:-1}")
  xdotool mousemove --window "$1" $((left + width / 2)) $((top + height / 2)) click 1
}

# crop_of NAME [SCALE]: the control's rectangle as ImageMagick's -crop takes it.
crop_of() {
  local left top width height
  read -r left top width height < <(control "$1" "${2:-1}")
  echo "${width}x${height}+${left}+${top}"
}
