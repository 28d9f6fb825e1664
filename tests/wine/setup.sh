#!/bin/sh
# Prepares what the Windows tests run on: an X server (Xvfb) on a fixed display, a persistent
# wineserver and a 64-bit Wine prefix inside the build tree with the fonts and settings the tests
# need. Safe to run again: what is already there is reused.
#   setup.sh <prefix> <display> [--fixture]
# With --fixture the calling ctest registers as a user of the servers; cleanup.sh stops them only
# when no registered ctest is still running (two test runs in one build tree share them).
set -eu
prefix=$1
display=$2
role=${3:-}
state=$(dirname "$prefix")
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$display"

mkdir -p "$state"
# One set-up at a time (test discovery may start one while the fixture runs another). Every
# program started below closes the lock's descriptor (9>&-): the servers outlive this script and
# would otherwise hold the lock for as long as they run.
exec 9>"$state/wine-setup.lock"
flock 9

# --- the X server
number=${display#:}
number=${number%%.*}
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  lock=/tmp/.X$number-lock
  if [ -f "$lock" ]; then
    old=$(tr -d ' \n' <"$lock")
    if ! kill -0 "$old" 2>/dev/null; then rm -f "$lock" "/tmp/.X11-unix/X$number"; fi
  fi
  setsid Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset </dev/null >"$state/xvfb.log" 2>&1 9>&- &
  i=0
  until xdpyinfo -display "$display" >/dev/null 2>&1; do
    i=$((i + 1))
    if [ "$i" -gt 150 ]; then
      echo "setup: Xvfb did not start on $display" >&2
      cat "$state/xvfb.log" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
  # Only an X server started here is stopped by the clean-up.
  tr -d ' \n' <"$lock" >"$state/xvfb.pid"
fi

# --- a wineserver that stays for the whole test run (each test program then starts quickly)
wineserver -p </dev/null >/dev/null 2>&1 9>&- || true

# --- the prefix
fonts="$prefix/drive_c/windows/Fonts"
if [ ! -f "$prefix/.ralo-ready" ]; then
  mkdir -p "$fonts"
  # Without these Tahoma (the windows' font) and Marlett (the caption buttons) are missing.
  cp /usr/share/wine/fonts/* "$fonts"/
  # Unmanaged windows: no window manager runs, and managed windows wait for one on every close.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 9>&-
  # A crashing test program ends instead of waiting in the crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 9>&-
fi
# Always, also on a prepared prefix: wineboot starts the prefix's services and desktop process
# here, detached from any test. Started by the first test program instead, they would inherit its
# output and ctest would wait for them to end.
wine wineboot </dev/null >/dev/null 2>&1 9>&-
cp -u /usr/share/wine/fonts/* "$fonts"/
touch "$prefix/.ralo-ready"
if [ "$role" = "--fixture" ]; then
  echo "$PPID" >>"$state/wine-users"
fi
echo "setup: prefix $prefix, display $display"
