#!/bin/sh
# Runs a Windows program of the build under Wine with the test environment: the crosscompiling
# emulator of the test programs, so that test discovery (which runs before the fixture) gets the
# same prefix and display as the tests.
#   run.sh <prefix> <display|auto> <program.exe> [arguments...]
set -eu
prefix=$1
display=$2
shift 2
export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Quick when all is running; otherwise it starts the servers detached from this program's output.
sh "$(dirname "$0")/setup.sh" "$WINEPREFIX" "${RALO_TEST_DISPLAY:-$display}" </dev/null >/dev/null
DISPLAY=$(cat "$(dirname "$prefix")/xvfb.display")
export DISPLAY
exec wine "$@"
