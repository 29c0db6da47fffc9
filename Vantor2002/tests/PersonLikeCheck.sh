#!/usr/bin/env bash
# The person-like check: starts the built program on a virtual X display as a user would, waits for
# its main window "ORTIVEX 2003", takes a screenshot of the screen (kept, its path printed), checks
# that the screen is not blank, clicks the start-up window and checks that it goes while the main
# window stays. Exit 77 (skipped) where xvfb-run is missing.
#   PersonLikeCheck.sh <program> <output folder>
set -euo pipefail

program=$1
out=$2
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: the person-like check is skipped (scripts/install-deps installs it)"
  exit 77
fi
for tool in xdotool import identify; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done
mkdir -p "$out"
screenshot=$out/screenshot.png

if [[ ${PERSON_LIKE_CHECK_ON_DISPLAY:-} != 1 ]]; then
  # Again inside a fresh virtual display; the program runs with no window manager.
  PERSON_LIKE_CHECK_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb
"$program" >"$out/program.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

# The window whose title matches, or nothing; waits up to `tries` tenths of a second for it.
find_window() {
  local title=$1 tries=$2
  for ((i = 0; i < tries; ++i)); do
    local id
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$out/program.log" >&2; return 1; }
    sleep 0.1
  done
  return 1
}

main_window=$(find_window '^ORTIVEX 2003$' 300) || { echo "no main window \"ORTIVEX 2003\""; exit 1; }
startup_window=$(find_window '^ORTIVEX 3\.0\.2003 B310$' 50) || { echo "no start-up window"; exit 1; }
sleep 0.5 # let both windows paint

import -window root "$screenshot"
deviation=$(identify -format '%[fx:standard_deviation]' "$screenshot")
if awk "BEGIN { exit !($deviation < 0.01) }"; then
  echo "the screen is blank (standard deviation $deviation): $screenshot"
  exit 1
fi

eval "$(xdotool getwindowgeometry --shell "$startup_window")"
xdotool mousemove --sync $((X + 40)) $((Y + 200)) click 1
for ((i = 0; i < 50; ++i)); do
  xdotool search --onlyvisible --name '^ORTIVEX 3\.0\.2003 B310$' >/dev/null 2>&1 || break
  sleep 0.1
done
if xdotool search --onlyvisible --name '^ORTIVEX 3\.0\.2003 B310$' >/dev/null 2>&1; then
  echo "the start-up window stayed after the click"
  exit 1
fi
find_window '^ORTIVEX 2003$' 10 >/dev/null || { echo "the main window went with the start-up window"; exit 1; }
kill -0 "$pid" || { echo "the program ended after the click"; exit 1; }
echo "person-like check passed; screenshot: $screenshot"
