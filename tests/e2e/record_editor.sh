#!/usr/bin/env bash
# The maintenance window's record editor on a real X server with a window manager, by
# keyboard and mouse. A record is shown (">"), the user goes to its description and deletes
# it (Ctrl+Delete, Enter at "Confermi cancellazione ?"); the two boxes are then empty and
# leaving the description, by Tab or by a click elsewhere, changes nothing: ">" shows the
# next record without "Salvo i Dati ?", and "Salva" asks nothing. Only a real message box
# takes the window's focus away while the record is deleted.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
start_display

maint_title="Compattamento cartelle temporanee"
folder="$work/fatture/"
mkdir -p "$folder" "$work/zip"
configured_user "$folder" "$work/zip/"
db="$work/app/DIR_TMP.MDB"
started=$SECONDS

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# table: the code table as "code=description ...", in code order.
table() {
  python3 - "$db" <<'EOF'
import sqlite3, sys
cn = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(" ".join(f"{c}={d}" for c, d in cn.execute("SELECT cod_, des_ FROM TAB ORDER BY cod_")))
EOF
}
# no_box <seconds> <what>: no window but the known ones comes up in that time.
no_box() {
  local extra
  if extra=$(new_window "$1" '.+' "$main" "$maint"); then
    fail "$2: '$(xdotool getwindowname "$extra")' came up"
  fi
}
# next_record: "Record Successivo" of the menu "Modifica" (Alt+M, fourth entry down).
next_record() { keys_to "$maint" alt+m Down Down Down Down Return; }

echo "first start: the archive is made, then given a code table"
start_app
run_until_main " _MAIN_ M_MV.Main"
keys_to "$(main_window)" alt+F4
wait_exit 20
python3 - "$db" <<'EOF' || fail "the code table could not be made"
import sqlite3, sys
cn = sqlite3.connect(sys.argv[1])
cn.execute("CREATE TABLE TAB (cod_ TEXT(10), des_ TEXT(50))")
cn.executemany("INSERT INTO TAB VALUES (?, ?)", [("A10", "Alfa"), ("B20", "Beta"), ("C30", "Gamma"), ("D40", "Delta")])
cn.commit()
EOF

echo "second start: the maintenance window"
start_app
run_until_main ""
main=$(main_window)
keys_to "$main" $(tabs 4) space
maint=$(new_window 15 "$maint_title") || fail "the maintenance window did not come up"
wait_for 10 active_is "$maint" || fail "the maintenance window came up without the focus"

# delete_shown <how to leave the description>: ">" from the empty mask shows the first record
# with the focus in its code box; Tab goes to its description; Ctrl+Delete, Enter deletes it;
# then the description is left and ">" must show the next record without a question.
delete_shown() {
  next_record
  no_box 2 "a record was shown"
  keys_to "$maint" Tab ctrl+Delete
  local ask
  ask=$(new_window 10 "$maint_title" "$maint") || fail "no 'Confermi cancellazione ?'"
  answer "$ask" Return
  wait_for 10 active_is "$maint" || fail "the window did not get the focus back after the delete"
  case $1 in
    tab) keys_to "$maint" Tab ;;
    click)
      # A click in the middle of the window: the list of linked folders.
      frame_of "$maint"
      xdotool mousemove $((FX + FW / 2)) $((FY + FH / 2)) click 1
      ;;
  esac
  sleep 0.5
  next_record
  no_box 3 "'>' after the delete and a $1 away from the emptied description"
  # "Salva" (Shift+F12) over the record just shown asks nothing either.
  keys_to "$maint" shift+F12
  no_box 2 "'Salva' with nothing changed"
}

echo "by keyboard"
delete_shown tab
[ "$(table)" = "B20=Beta C30=Gamma D40=Delta" ] || fail "table after the first delete: $(table)"
echo "by mouse"
# Back to the empty mask ("Nuovo": Alt+F, Enter), so that ">" starts from the first code.
keys_to "$maint" alt+f Return
no_box 2 "'Nuovo' with nothing changed"
delete_shown click
[ "$(table)" = "C30=Gamma D40=Delta" ] || fail "table after the second delete: $(table)"

echo "a walk after 'Salvo i Dati ?'"
# The record shown (C30) has the focus in its code box: Tab, a new description typed over
# the old one, ">" asks to save it (Enter: Yes) and shows D40; a Tab away from the
# description the walk rewrote changes nothing, so the next ">" asks nothing either.
keys_to "$maint" Tab
type_to "$maint" "Nuova"
next_record
ask=$(new_window 10 "$maint_title" "$maint") || fail "no 'Salvo i Dati ?' after a change"
answer "$ask" Return
wait_for 10 active_is "$maint" || fail "the window did not get the focus back after the save"
keys_to "$maint" Tab
sleep 0.5
next_record
no_box 3 "'>' after a saved walk and a Tab away"
[ "$(table)" = "C30=Nuova D40=Delta" ] || fail "table after the walk: $(table)"

keys_to "$maint" alt+F4
wait_for 10 bash -c "! xdotool search --onlyvisible --pid $app_pid --name '.*' | grep -qx $maint" ||
  fail "the maintenance window did not close on Alt+F4"
keys_to "$(main_window)" alt+F4
wait_exit 20
[ "$exit_code" = 0 ] || fail "the program ended with $exit_code"
echo "PASS ($((SECONDS - started))s)"
