#!/bin/sh
# Runs a Windows program of the build under Wine with the test environment: the crosscompiling
# emulator of the test programs, so that test discovery (which runs before the fixture) gets the
# same prefix and display as the tests.
#   run.sh <prefix> <display> <program.exe> [arguments...]
set -eu
prefix=$1
display=$2
shift 2
export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export DISPLAY="${RALO_TEST_DISPLAY:-$display}"
# Quick when all is running; otherwise it starts the servers detached from this program's output.
sh "$(dirname "$0")/setup.sh" "$WINEPREFIX" "$DISPLAY" </dev/null >/dev/null
exec wine "$@"
