#!/usr/bin/env bash
# The list window opened from the main window as a user opens it, over two starts of the
# program on a real X server with a window manager: "Vedi nuovi Files" lists the invoices,
# "Seleziona Tutti" selects them, a right click on "Evidenzia righe contenenti :" shows them in
# the list window "XMLSelezionati". The user moves it, makes it larger, opens the print-to-disk
# viewer from it and closes that (the list window stays as the user left it), and closes it;
# after a restart it opens again exactly where it was closed, with the same size, and closing
# it again keeps that place and size in the settings.
# Windows opened for the first time (the list window, the print-to-disk viewer from a right
# click on "Visualizza", "Configura Mail") open at the screen's top-left corner, and each keeps
# its place and its smallest size when the user drags its frame's corner up and left.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
start_display
start_a11y

invoices=(IT01234567890_FPA01.xml IT01234567890_FPR02.xml IT02780790107_11004.xml)
fixtures="$(dirname "$0")/../fixtures/fatturapa"
folder="$work/fatture/"
mkdir -p "$folder" "$work/zip"
for f in "${invoices[@]}"; do cp "$fixtures/$f" "$folder" || fail "no fixture $f"; done
configured_user "$folder" "$work/zip/"
ini="$work/win/QOR_PLCR.INI"
stored() { tr -d '\r' <"$ini" | sed -n 's/^XMLSelezionati_Size=//p'; }
list_frame() { frame_of "$1" && echo "$FX,$FY ${FW}x$FH"; }

# open_list <listing>: lists the folder (the program's <listing>th listing), selects every row
# and right-clicks the find button; prints the list window's id once the desktop has framed it.
open_list() {
  local main list
  main=$(main_window)
  keys_to "$main" $(tabs 6) space # "Vedi nuovi Files"
  wait_for 30 listed "$1" ${#invoices[@]} || fail "the folder was not listed"
  keys_to "$main" $(tabs 8) space # from "Riferimento :" to "Seleziona Tutti"
  click_control 3 "Evidenzia righe contenenti :"
  list=$(new_window 15 XMLSelezionati) || fail "the right click on the find button showed no list window"
  wait_for 5 frame_known "$list" || fail "the list window was not framed"
  sleep 1 # its place is set again once the desktop has framed it
  echo "$list"
}
# first_opening <mouse button> <control> <title> <what> [fixed]: a click on the control opens a
# window with that title for the first time, at the top-left corner; dragged by its frame's
# corner it keeps its place and its smallest size (shrink_keeps_corner); Alt+F4 closes it.
first_opening() {
  local id
  click_control "$1" "$2"
  id=$(new_window 15 "$3") || fail "a click on '$2' showed no $4"
  at_corner "$id" "$4"
  shrink_keeps_corner "$id" "$4" "${5:-}"
  answer "$id" alt+F4
}
frame_known() { [ -n "$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')" ]; }

echo "first start"
start_app
run_until_main " _MAIN_ M_MV.Main"
list=$(open_list 1) || exit 1
at_corner "$list" "list window"
shrink_keeps_corner "$list" "list window"
# The user drags it elsewhere and makes it larger (the desktop moves and sizes the frame),
# looks at the print-to-disk viewer, and closes it: back from the viewer it stays as it was.
xdotool windowmove --sync "$list" 317 211 >/dev/null 2>&1
xdotool windowsize --sync "$list" 860 444 >/dev/null 2>&1
sleep 0.5
closed=$(list_frame "$list")
echo "moved to $closed"
first_opening 3 "Visualizza" "Stampe su Disco" "print-to-disk viewer" fixed
sleep 0.5
[ "$(list_frame "$list")" = "$closed" ] ||
  fail "back from the print-to-disk viewer the list window went from $closed to $(list_frame "$list")"
answer "$list" alt+F4
first_value=$(stored)
echo "stored $first_value"
case "$first_value" in 0\|0\|0\|* | "") fail "the place the list window was closed at was not stored: '$first_value'" ;; esac
# 444 x 860 pixels high and wide, in twips: the size the user gave it.
case "$first_value" in 0\|*\|*\|6660\|12900\|*) ;; *) fail "the size the list window was closed at was not stored: '$first_value'" ;; esac
first_opening 1 "Configura Mail" "Configurazione mail per Commercialista" "mail settings window"
keys_to "$(main_window)" alt+F4
wait_exit 20

echo "second start"
start_app
run_until_main ""
list=$(open_list 2) || exit 1
again=$(list_frame "$list")
echo "list window at $again"
[ "$again" = "$closed" ] || fail "the list window opened at $again, not where it was closed ($closed)"
answer "$list" alt+F4
[ "$(stored)" = "$first_value" ] || fail "closing it unmoved changed its stored place: '$first_value', then '$(stored)'"
keys_to "$(main_window)" alt+F4
wait_exit 20
[ "$exit_code" = 0 ] || fail "the program ended with $exit_code"
echo "PASS"
