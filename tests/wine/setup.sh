#!/bin/sh
# Prepares what the Windows tests run on: an X server (Xvfb) of this build tree, a persistent
# wineserver and a 64-bit Wine prefix inside the build tree with the fonts and settings the tests
# need. Safe to run again: what is already there is reused.
#   setup.sh <prefix> <display|auto> [--fixture]
# With --fixture the calling ctest registers as a user of the servers; cleanup.sh stops them only
# when no registered ctest is still running (two test runs in one build tree share them).
set -eu
prefix=$1
display=$2
role=${3:-}
state=$(dirname "$prefix")
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$state"
# One set-up at a time (test discovery may start one while the fixture runs another). Every
# program started below closes the lock's descriptor (9>&-): the servers outlive this script and
# would otherwise hold the lock for as long as they run.
exec 9>"$state/wine-setup.lock"
flock 9

# --- the X server: one per build tree, on a display that Xvfb picks itself (-displayfd), so two
# build trees on one machine never share one. The display in use is kept in $state/xvfb.display.
if [ "$display" = auto ]; then
  display=""
  if [ -f "$state/xvfb.display" ]; then
    known=$(cat "$state/xvfb.display")
    if [ -n "$known" ] && xdpyinfo -display "$known" >/dev/null 2>&1; then display=$known; fi
  fi
  if [ -z "$display" ]; then
    rm -f "$state/xvfb.display" "$state/xvfb.number"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$state/xvfb.number" </dev/null >"$state/xvfb.log" 2>&1 9>&- &
    xvfb=$!
    i=0
    until [ -s "$state/xvfb.number" ] && xdpyinfo -display ":$(tr -d ' \n' <"$state/xvfb.number")" >/dev/null 2>&1; do
      i=$((i + 1))
      if [ "$i" -gt 150 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        kill "$xvfb" 2>/dev/null || true
        echo "setup: Xvfb did not start" >&2
        cat "$state/xvfb.log" >&2 || true
        exit 1
      fi
      sleep 0.1
    done
    display=":$(tr -d ' \n' <"$state/xvfb.number")"
    # Only an X server started here is stopped by the clean-up.
    echo "$xvfb" >"$state/xvfb.pid"
    echo "$display" >"$state/xvfb.display"
  fi
elif ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  # A fixed display asked for by name (RALO_WINE_X_DISPLAY): started there if nothing runs on it.
  number=${display#:}
  number=${number%%.*}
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
  tr -d ' \n' <"$lock" >"$state/xvfb.pid"
  echo "$display" >"$state/xvfb.display"
else
  echo "$display" >"$state/xvfb.display"
fi
export DISPLAY="$display"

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
if ! wine wineboot </dev/null >"$state/wineboot.log" 2>&1 9>&-; then
  echo "setup: wineboot failed in $prefix:" >&2
  cat "$state/wineboot.log" >&2 || true
  exit 1
fi
cp -u /usr/share/wine/fonts/* "$fonts"/
touch "$prefix/.ralo-ready"
if [ "$role" = "--fixture" ]; then
  echo "$PPID" >>"$state/wine-users"
fi
echo "setup: prefix $prefix, display $display"
