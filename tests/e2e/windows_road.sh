#!/usr/bin/env bash
# The main window on a real X server with a window manager, over two starts: on a 1280x720
# screen it opens first at the top-left corner and lies whole on the screen, frame and status
# bar included. The user drags its frame's corner to make it wider, then up and left past its
# smallest size: it keeps its top-left corner and stops at its smallest size. Made a little
# wider and closed with Alt+F4, it opens again the next time exactly where it was, frame and
# size alike, and dragged smaller again stops at the same smallest size in the same place.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
start_display
folder="$work/fatture/"
mkdir -p "$folder" "$work/zip"
configured_user "$folder" "$work/zip/"

main_frame() { frame_of "$(main_window)" && echo "$FX,$FY ${FW}x$FH"; }

echo "first start"
start_app
run_until_main " _MAIN_ M_MV.Main"
main_on_screen
at_corner "$(main_window)" "main window"
smallest=$(main_frame)
shrink_keeps_corner "$(main_window)" "main window"
drag_corner "$(main_window)" 40 0
first=$(main_frame)
keys_to "$(main_window)" alt+F4
wait_exit 20

echo "second start"
start_app
run_until_main ""
main_on_screen
sleep 1 # the place set again once the window is framed
second=$(main_frame)
[ "$second" = "$first" ] || fail "the main window moved between two starts: $first, then $second"
# Dragged smaller again after the restart, it stops at the same smallest size, in place.
drag_corner "$(main_window)" -150 -150
[ "$(main_frame)" = "$smallest" ] || fail "after a restart the main window dragged smaller went from $second to $(main_frame), not $smallest"
keys_to "$(main_window)" alt+F4
wait_exit 20
echo "PASS"
