#!/usr/bin/env bash
# The list window on a real X server with a window manager: its first opening puts the
# title bar on the screen, and each later opening comes back where it was closed (no creep
# by the frame's height). The window's own test program drives it there.
set -uo pipefail
probe=${1:?path of tst_f_list_desktop}
program=$probe
source "$(dirname "$0")/lib.sh"
start_display
run_probe "the list window test"
