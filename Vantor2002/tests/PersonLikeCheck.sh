#!/usr/bin/env bash
# The person-like check: starts the built program on a virtual X display as a user would (English, at
# twice the normal size), waits for its main window "ORTIVEX 2003", takes a screenshot of the screen
# (kept, its path printed), checks that the screen is not blank, clicks the start-up window and checks
# that it goes while the main window stays; then reads the main window's menu bar by OCR (tesseract)
# and finds there every top-level menu caption of the English message file (its '&' removed; the
# hidden trace menu has none). Exit 77 (skipped) where xvfb-run is missing.
#   PersonLikeCheck.sh <program> <output folder>
set -euo pipefail

program=$(realpath "$1")
out=$(realpath -m "$2")
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: the person-like check is skipped (scripts/install-deps installs it)"
  exit 77
fi
for tool in xdotool import identify convert tesseract; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done
mkdir -p "$out"
screenshot=$out/screenshot.png

if [[ ${PERSON_LIKE_CHECK_ON_DISPLAY:-} != 1 ]]; then
  # Again inside a fresh virtual display; the program runs with no window manager.
  PERSON_LIKE_CHECK_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1400x24" "$0" "$@"
fi

export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2
# English whatever the installation says: a settings file of the check's own beside a copy's link.
home=$out/install
rm -rf "$home" && mkdir -p "$home"
for entry in "$(dirname "$program")"/*; do
  [[ $(basename "$entry") == Ortivex.ini ]] || ln -s "$entry" "$home/"
done
printf '[StartUp]\nLanguage=1\nLanguageCount=2\nLanguage1=English|ENG\nLanguage2=Italiano|ITA\n' \
  >"$home/Ortivex.ini"
program=$home/$(basename "$program")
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

# The menu bar: the top strip of the main window, enlarged for the OCR.
sleep 0.5
menus=$out/menubar.png
eval "$(xdotool getwindowgeometry --shell "$main_window")"
import -window root -crop "${WIDTH}x60+${X}+${Y}" +repage "$menus"
convert "$menus" -resize 200% -colorspace Gray "$out/menubar-ocr.png"
# One thread: OpenMP spinning on every core of a shared machine makes it crawl.
read_text=$(OMP_THREAD_LIMIT=1 tesseract "$out/menubar-ocr.png" - 2>/dev/null | tr '\n' ' ')
messages="$(dirname "$program")/Vantor2002.ENG"
missing=()
for id in 7100 7200 7300 7400 7500 7700 7750 7800 7900 8000; do
  caption=$(awk -F '\t' -v id="$id" '$1 == id { print $2 }' "$messages" | tr -d '&')
  [[ -n $caption && $read_text == *"$caption"* ]] || missing+=("$caption")
done
if ((${#missing[@]} > 0)); then
  echo "menu captions not read on the menu bar: ${missing[*]} (read: $read_text; picture: $menus)"
  exit 1
fi
echo "person-like check passed; screenshot: $screenshot; menu bar: $menus"
