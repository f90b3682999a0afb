#!/usr/bin/env bash
# The date and text fields typed into by a real keyboard: an X server with a window manager
# and the Italian layout, where AltGr+2 and AltGr+3 type superscripts. The fields' own test
# program drives the keys through xdotool.
set -uo pipefail
probe=${1:?path of tst_keys_desktop}
program=$probe
source "$(dirname "$0")/lib.sh"
need_tools setxkbmap
start_display
setxkbmap -layout it || fail "no Italian keyboard layout"
QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" "$probe" >"$work/app.log" 2>&1
rc=$?
cat "$work/app.log"
[ "$rc" = 0 ] || fail "the fields' keyboard test failed on the desktop"
grep -q "^SKIP" "$work/app.log" && fail "the fields' keyboard test did not run on the desktop"
echo "PASS"
