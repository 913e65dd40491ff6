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
# area: its place in the layout, in twips, divided by 15 and multiplied by the window's scale.
control() {
  local twips
  case $1 in
    Command1) twips="510 450 1335 420" ;;
    Command6) twips="375 4260 1665 375" ;;
    Check1) twips="2145 4350 1395 255" ;;
    Pic1) twips="3720 135 3960 3960" ;;
    Pic2) twips="3720 4740 3960 3960" ;;
    *) echo "control: нет такого элемента окна: $1" >&2; return 1 ;;
  esac
  local scale=${2:-1} pixels=() t
  # shellcheck disable=SC2017  # whole pixels first, as the window places its controls
  for t in $twips; do pixels+=($((t / 15 * scale))); done
  echo "${pixels[*]}"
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
