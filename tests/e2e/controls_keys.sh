#!/usr/bin/env bash
# The date and text fields typed into by a real keyboard: an X server with a window manager
# and the Italian layout, where AltGr+2 and AltGr+3 type superscripts and the dead keys
# (acute and grave, on AltGr) make accented letters through the desktop's compose. The
# fields' own test program drives the keys through xdotool.
set -uo pipefail
probe=${1:?path of tst_keys_desktop}
program=$probe
source "$(dirname "$0")/lib.sh"
need_tools setxkbmap
start_display
setxkbmap -layout it || fail "no Italian keyboard layout"
run_probe "the fields' keyboard test"
