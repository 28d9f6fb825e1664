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
export WINEDEBUG="${WINEDEBUG:--all,err+all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Quick when all is running; otherwise it starts the servers detached from this program's output.
sh "$(dirname "$0")/setup.sh" "$WINEPREFIX" "${RALO_TEST_DISPLAY:-$display}" </dev/null >/dev/null
DISPLAY=$(cat "$(dirname "$prefix")/xvfb.display")
export DISPLAY
# A program that ends with a failure says so with its status: one that dies before it prints
# anything (or that Wine could not start) then still leaves a line in the test's output.
set +e
wine "$@"
status=$?
if [ "$status" -ne 0 ]; then echo "run.sh: $(basename "$1") ended with status $status" >&2; fi
exit "$status"
