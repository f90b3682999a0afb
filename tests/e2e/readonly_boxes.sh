#!/usr/bin/env bash
# The printing windows' read-only boxes typed into by a real keyboard: an X server with a
# window manager and the Italian layout, whose dead keys (acute and grave, on AltGr) make
# accented letters through the desktop's compose. The windows' own test program drives the
# keys through xdotool.
set -uo pipefail
probe=${1:?path of tst_readonly_desktop}
program=$probe
source "$(dirname "$0")/lib.sh"
need_tools setxkbmap
start_display
setxkbmap -layout it || fail "no Italian keyboard layout"
run_probe "the read-only boxes' keyboard test"
