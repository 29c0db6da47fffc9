#!/usr/bin/env bash
# The built program started as a user starts it, on a virtual X display (xcb): an installation of its
# own (settings, messages, command tables, Support/) and its own home, in a folder of this run's under
# the temporary folder (TMPDIR, else /tmp) that goes when the run ends, optionally with a project on
# its command line. Waits for the main window "ORTIVEX 2003"; with a project and the word "box" after
# it, checks that the one box its opening shows (a file of an earlier version) lies above the start-up
# window and stays after a click on the start-up window and after Escape, which closes the start-up
# window, then answers it with Enter; clicks the start-up window away where it is still up, takes a
# screenshot of the screen (kept in the output folder, its path printed) that must not be blank, finds
# the first three top-level menu titles of the English message file on the menu bar by OCR, and quits
# once with Alt+F4, after which the program must be gone with exit code 0. Every wait is bounded; the
# program is ended by its id when it does not end. STARTS_UNDER_XVFB_LOADED=1 runs the program on one
# core beside a busy loop.
#   StartsUnderXvfb.sh <program> <source root> <output folder> [<project file> [box]]
set -euo pipefail

program=$(realpath "$1")
root=$(realpath "$2")
out=$(realpath -m "$3")
project=${4:+$(realpath "$4")}
box_expected=${5:-}
for tool in xvfb-run xdotool import identify convert tesseract; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps installs it)"; exit 1; }
done

if [[ ${STARTS_UNDER_XVFB_ON_DISPLAY:-} != 1 ]]; then
  # Again inside a fresh virtual display; the program runs with no window manager. xvfb-run hands the
  # authority file it makes in TMPDIR to the X server unquoted, so it makes it in /tmp; the run gets the
  # temporary folder it was given.
  temporary=${TMPDIR:-/tmp}
  TMPDIR=/tmp STARTS_UNDER_XVFB_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    env TMPDIR="$temporary" "$0" "$@"
fi
# A second test run beside this one uses the same folders: it waits for this one, and the project the
# end-to-end scenario left stays as it is while the program opens it.
exec 8>>"$out.lock"
flock 8
if [[ -n $project && -f $(dirname "$project").lock ]]; then
  exec 9<"$(dirname "$project").lock"
  flock -s 9
fi
if [[ -n $project && ! -f $project ]]; then
  echo "no project $project (the end-to-end scenario leaves it)"
  exit 1
fi

# The installation and the user's folders. They lie in the temporary folder, not in the output folder
# inside the checkout: the system's font library leaks at exit once the user's configuration folder
# is long (SystemLibraries.lsan), and a checkout may lie anywhere.
rm -rf "$out" && mkdir -p "$out"
work=$(mktemp -d "$TMPDIR/ortivex-XXXXXX")
pid=
busy=
# Whatever ends the run: the busy loop and the program when still running, and the work folder go.
end_run() {
  [[ -n $busy ]] && kill "$busy"
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end: ended by its id $pid"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_run EXIT
install=$work/install
home=$work/home
mkdir -p "$install" "$home"
# The program finds its data beside its own file, which a symbolic link does not move: a hard link
# does (a copy where the temporary folder is on another file system).
ln "$program" "$install/$(basename "$program")" 2>/dev/null || cp "$program" "$install/"
cp -r "$root/Support" "$install/"
cp "$root"/Vantor2002/data/{Vantor2002.ENG,Vantor2002.ITA,Ortivex.ini} "$install/"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
export XDG_CACHE_HOME=$home/.cache QT_QPA_PLATFORM=xcb
# The session's runtime folder too, which Qt otherwise makes as runtime-<user> in the temporary folder and
# leaves there.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A sanitizer build reports leaks at exit: the system libraries' own are suppressed, nothing else.
# (The sanitizers' options end a value at a blank unless it is quoted.)
suppressions=$(dirname "$(realpath "$0")")/SystemLibraries.lsan
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=\"$suppressions\"

# With STARTS_UNDER_XVFB_LOADED=1 the program shares one core with a busy loop, as on a loaded machine.
pin=()
if [[ ${STARTS_UNDER_XVFB_LOADED:-} == 1 ]]; then
  core=$(taskset -cp $$ | sed 's/.*: //; s/[,-].*//')
  pin=(taskset -c "$core")
  "${pin[@]}" bash -c 'while :; do :; done' &
  busy=$!
fi
"${pin[@]}" "$install/$(basename "$program")" ${project:+"$project"} >"$out/program.log" 2>&1 &
pid=$!
fail() {
  echo "$*"
  echo "--- program output:"
  cat "$out/program.log"
  exit 1
}

# The first visible window whose title matches, waiting at most 30 seconds for it.
wait_for_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

main_window=$(wait_for_window '^ORTIVEX 2003$') || fail "no main window \"ORTIVEX 2003\""
startup_window=$(wait_for_window '^ORTIVEX [0-9.]+ B[0-9]+$') || fail "no start-up window"

# The box opening the project shows carries the application's title too: it is the window of that
# title which is not the main window. Exactly one comes; the program must live through it.
other_titled_windows() {
  xdotool search --onlyvisible --name '^ORTIVEX 2003$' 2>/dev/null | grep -vx "$main_window" || true
}
export -f other_titled_windows
export main_window
gone() { ! xdotool search --onlyvisible --name '^ORTIVEX [0-9.]+ B[0-9]+$' >/dev/null 2>&1; }
export -f gone
# Whether window $1 lies above window $2 (the root's children, top-most first).
above() {
  xwininfo -root -children | awk -v upper="$(printf '0x%x' "$1")" -v lower="$(printf '0x%x' "$2")" '
    $1 == upper { seen = 1 } $1 == lower { exit !seen } END { if (!seen) exit 1 }'
}
if [[ -n $project && $box_expected == box ]]; then
  timeout 30 bash -c 'until [[ -n $(other_titled_windows) ]]; do sleep 0.2; done' ||
    fail "no box came when the project was opened"
  box=$(other_titled_windows | head -n 1)
  sleep 1
  import -window root "$out/box.png"
  # In front of the start-up window, and answered only by the user who sees it: a click on the start-up
  # window leaves it, and so does Escape (the start-up window's key, which closes that window).
  above "$box" "$startup_window" || fail "the box lies under the start-up window (picture: $out/box.png)"
  eval "$(xdotool getwindowgeometry --shell "$startup_window")"
  xdotool mousemove --sync $((X + 40)) $((Y + HEIGHT / 2)) click 1
  sleep 1
  [[ -n $(other_titled_windows) ]] || fail "a click on the start-up window answered the box"
  xdotool key Escape
  timeout 30 bash -c 'until gone; do sleep 0.2; done' || fail "Escape did not close the start-up window under the box"
  sleep 1
  [[ -n $(other_titled_windows) ]] || fail "Escape meant for the start-up window answered the box"
  import -window root "$out/box-alone.png"
  xdotool windowfocus --sync "$box" key Return
  timeout 30 bash -c 'until [[ -z $(other_titled_windows) ]]; do sleep 0.2; done' ||
    fail "the box stayed after Enter"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "the program ended after the box was answered"
  [[ -z $(other_titled_windows) ]] || fail "a second box came after the first was answered"
fi
if ! gone; then
  eval "$(xdotool getwindowgeometry --shell "$startup_window")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  timeout 30 bash -c 'until gone; do :; done' || fail "the start-up window stayed after the click"
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended after the click"

# The menu titles the English messages give the first three top-level menus, without access keys.
titles=()
for id in 7100 7200 7300; do
  titles+=("$(awk -F '\t' -v id="$id" '$1 == id { print $2 }' "$install/Vantor2002.ENG" | tr -d '&\r')")
done

# The screen and the menu bar strip; taken again (at most ten times) while the window is still
# painting.
screenshot=$out/screenshot.png
menus=$out/menubar.png
read_text=
for ((attempt = 1; attempt <= 10; ++attempt)); do
  import -window root "$screenshot"
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  convert "$screenshot" -crop "${WIDTH}x32+${X}+${Y}" +repage -resize 300% -colorspace Gray "$menus"
  # One thread: OpenMP spinning on every core of a shared machine makes it crawl.
  read_text=$(OMP_THREAD_LIMIT=1 tesseract "$menus" - 2>/dev/null | tr '\n' ' ')
  missing=()
  for title in "${titles[@]}"; do [[ $read_text == *"$title"* ]] || missing+=("$title"); done
  ((${#missing[@]} == 0)) && break
done
((${#missing[@]} == 0)) || fail "menu titles not read on the menu bar: ${missing[*]} (read: $read_text; picture: $menus)"

read -r deviation colours < <(identify -format '%[fx:standard_deviation] %k\n' "$screenshot")
awk -v d="$deviation" -v c="$colours" 'BEGIN { exit !(d > 0.05 && c > 64) }' ||
  fail "the screen is blank (standard deviation $deviation, $colours colours): $screenshot"

# One Alt+F4 quits; the project is unmodified, so nothing is asked.
xdotool windowfocus --sync "$main_window" key alt+F4
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end after one Alt+F4"
code=0
wait "$pid" || code=$?
((code == 0)) || fail "the program ended with exit code $code"
echo "started under Xvfb from $install with the home folder $home (${#home} characters); screenshot: $screenshot;" \
     "menu bar: $menus"
