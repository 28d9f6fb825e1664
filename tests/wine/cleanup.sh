#!/bin/sh
# Ends what setup.sh started: the wineserver of the prefix (and with it every Wine process of the
# prefix) and the X server, when setup.sh was the one that started it. Another ctest still running
# in the same build tree keeps them: only the last registered user stops them.
#   cleanup.sh <prefix>
set -u
prefix=$1
state=$(dirname "$prefix")
exec 9>"$state/wine-setup.lock"
flock 9

# This run's ctest leaves the users; users that are gone (a run that was killed) are dropped.
users="$state/wine-users"
if [ -f "$users" ]; then
  remaining=""
  for pid in $(cat "$users"); do
    if [ "$pid" != "$PPID" ] && kill -0 "$pid" 2>/dev/null; then remaining="$remaining $pid"; fi
  done
  if [ -n "$remaining" ]; then
    printf '%s\n' $remaining >"$users"
    echo "cleanup: still used by ctest$remaining"
    exit 0
  fi
  rm -f "$users"
fi

# The server is asked to end and then waited for: a set-up right after this one must not meet a
# server that is still on its way out.
WINEPREFIX="$prefix" wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
WINEPREFIX="$prefix" wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
if [ -f "$state/xvfb.pid" ]; then
  pid=$(cat "$state/xvfb.pid")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    i=0
    while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 50 ]; do i=$((i + 1)); sleep 0.1; done
  fi
  rm -f "$state/xvfb.pid" "$state/xvfb.display" "$state/xvfb.number"
fi
echo "cleanup: done"
