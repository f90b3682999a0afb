#!/usr/bin/env bash
# "Vedi nuovi Files" on a base folder whose names can be read and whose files cannot be
# reached, by a user whom the folder's rights hold (run by root, the program lays down the
# rights that pass over them). At r-- the four invoices are still listed by name, none is
# recorded, and the status bar says the reading was not completed and why; given back its
# rights, the folder is read whole. Then the folder is closed while a run is in it, once the
# first new invoice is recorded: the files left are counted on the status bar, the invoice
# recorded stays, and the next run records the rest.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
need_tools python3
start_display
start_a11y
if [ "$(id -u)" = 0 ]; then
  need_tools setpriv
  real=$program
  program="$work/plicora-user"
  printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search -- "%s" "$@"\n' "$real" >"$program"
  chmod +x "$program"
fi

invoices=(IT01234567890_FPA01.xml IT01234567890_FPR02.xml IT02780790107_11004.xml IT05979361218_006.XML)
fixtures="$(dirname "$0")/../fixtures/fatturapa"
folder="$work/fatture/" zipdir="$work/zip/"
mkdir -p "$zipdir"
copy_invoices "$folder" "${invoices[@]}"
configured_user "$folder" "$zipdir"
key=$(folder_key "$folder")
log="$work/app/XMLGESTALO_Debug.LOG"
cleanup_rights() { chmod 755 "$folder" 2>/dev/null; cleanup; }
trap cleanup_rights EXIT

# status_is <text>: the status bar shows that text (polled while the run ends).
status_is() {
  wait_text 100 -xF -- "$1" >/dev/null ||
    fail "the status bar does not show '$1': $(texts_shown | grep -E 'lettura|Lettura|Cartella')"
}
recorded() {
  python3 - "$work/app/DIR_TMP.MDB" "$key" <<'PY'
import sqlite3, sys
cn = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(cn.execute("SELECT COUNT(*) FROM FILES WHERE cod_firma=?", (int(sys.argv[2]),)).fetchone()[0])
PY
}

start_app
run_until_main " _MAIN_ M_MV.Main" # the new archive takes the folder as its base folder
main=$(main_window)

echo "the base folder at r--: its names can be read, its files not reached"
chmod a=r "$folder"
click_control 1 "Vedi nuovi Files"
wait_for 60 listed 1 ${#invoices[@]} || fail "the folder was not listed ($(grep -c 'T_Add :' "$log") rows)"
status_is "Lettura Cartella NON completata : $folder (4 Files non leggibili : accesso negato)"
echo "status bar: Lettura Cartella NON completata : $folder (4 Files non leggibili : accesso negato)"
for f in "${invoices[@]}"; do
  grep -qF "File non leggibile : Impossibile leggere il file $folder$f (" "$log" || fail "the log does not name $f"
done
[ "$(recorded)" = 0 ] || fail "$(recorded) files were recorded from a folder whose files could not be read"

echo "its rights back: read whole"
chmod 755 "$folder"
click_control 1 "Vedi nuovi Files"
wait_for 60 listed 2 ${#invoices[@]} || fail "the folder was not listed again"
status_is "Completata lettura Cartella - Aggiunti 4 Files all'MDB."
[ "$(recorded)" = 4 ] || fail "$(recorded) files recorded, not 4"

echo "the folder closed while the run records its first new invoice"
for n in 1 2 3 4; do
  cp "$fixtures/${invoices[0]}" "${folder}nuova_$n.xml" && chmod u+w "${folder}nuova_$n.xml" || fail "no copy nuova_$n.xml"
done
click_control 1 "Vedi nuovi Files"
# Each new invoice holds the run for a moment, its message shown: the folder closes then.
wait_for 60 grep -qF "Yet_MDB : ${folder}nuova_1.xml" "$log" || fail "the first new invoice was not read"
chmod 000 "$folder"
wait_for 60 listed 3 $((${#invoices[@]} + 4)) || fail "the folder was not listed a third time"
status_is "Lettura Cartella NON completata : $folder (3 Files non leggibili : accesso negato) - Aggiunti 1 Files all'MDB."
echo "status bar: Lettura Cartella NON completata : $folder (3 Files non leggibili : accesso negato) - Aggiunti 1 Files all'MDB."
[ "$(recorded)" = 5 ] || fail "$(recorded) files recorded, not the 4 before and the one read before the folder closed"

echo "its rights back: the rest recorded"
chmod 755 "$folder"
click_control 1 "Vedi nuovi Files"
wait_for 60 listed 4 $((${#invoices[@]} + 4)) || fail "the folder was not listed a fourth time"
status_is "Completata lettura Cartella - Aggiunti 3 Files all'MDB."
[ "$(recorded)" = 8 ] || fail "$(recorded) files recorded, not 8"
still_running 1
end_app
echo "PASS"
