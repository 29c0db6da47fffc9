#!/usr/bin/env bash
# Runs a command on the X display of DISPLAY under a window manager (openbox), which stacks and focuses
# the windows as a desktop does: the manager is started first and waited for (bounded), and ended by its
# id once the command is over. Answers the command's exit code.
#   UnderAWindowManager.sh <command> [<argument>...]
set -uo pipefail
command -v openbox >/dev/null || { echo "openbox is missing (scripts/install-deps installs it)"; exit 1; }
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox did not start"; kill "$manager"; exit 1; }
"$@"
code=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit "$code"
