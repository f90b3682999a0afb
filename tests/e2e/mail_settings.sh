#!/usr/bin/env bash
# "Configura Mail" on a real X server with a window manager. The user copies a whole line (the
# text and its line end, as a copy of a line gives) and pastes it over the accountant's address
# and the subject: both boxes take the line alone, and "Salva" stores it in place of the old
# address. Then "Salva" while the settings file cannot be read: a message says what was not
# saved, the window stays open with what was typed, and once the file is back "Salva" stores it.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
start_display
start_a11y

mail_title="Configurazione mail per Commercialista"
folder="$work/fatture/" zipdir="$work/zip/"
mkdir -p "$folder" "$zipdir"
configured_user "$folder" "$zipdir"
ini="$work/win/QOR_PLCR.INI"
printf '[MailXML]\r\nIndir=vecchio@studio.it\r\nOggetto=Vecchio oggetto\r\nMode=CDO\r\n' >>"$ini"
stored() { sed -n 's/^'"$1"'=\(.*\)\r$/\1/p' "$ini"; }
mail_shown() { xdotool search --onlyvisible --pid "$app_pid" --name "^$mail_title\$" 2>/dev/null | grep -qx "$1"; }
# into_box <label>: the user clicks into the box right of that label of the mail window.
into_box() {
  widget_at "$1"
  xdotool mousemove --sync $((WX + WW + 60)) $((WY + WH / 2)) click 1
  sleep 0.3
}
open_mail() {
  click_control 1 "Configura Mail"
  mail=$(new_window 15 "$mail_title") || fail "no mail settings window after 'Configura Mail'"
  xdotool windowactivate --sync "$mail" >/dev/null 2>&1
}

start_app
run_until_main " _MAIN_ M_MV.Main"
main=$(main_window)

echo "a copied whole line pasted over the address and the subject"
open_mail
into_box "Testo Standard :"
type_to "$mail" "nuovo@studio.it"
keys_to "$mail" Return
type_to "$mail" "seconda riga"
keys_to "$mail" ctrl+Home shift+Down ctrl+c ctrl+a Delete # the first line and its line end
into_box "E-Mail Commercialista :"
keys_to "$mail" ctrl+a ctrl+v
into_box "Oggetto :"
keys_to "$mail" ctrl+a ctrl+v
keys_to "$mail" $(tabs 4) space # "Salva", after the body, the signature and the clipboard check
wait_for 10 bash -c "! xdotool search --onlyvisible --pid $app_pid --name '^$mail_title\$' | grep -qx $mail" ||
  fail "'Salva' did not close the window"
[ "$(stored Indir)" = "nuovo@studio.it" ] || fail "the address stored is '$(stored Indir)', not the pasted line"
[ "$(stored Oggetto)" = "nuovo@studio.it" ] || fail "the subject stored is '$(stored Oggetto)', not the pasted line"

echo "'Salva' while the settings file cannot be read"
open_mail
into_box "Oggetto :"
keys_to "$mail" ctrl+a
type_to "$mail" "Fatture marzo"
cp "$ini" "$work/ini.keep"
rm "$ini"
if [ "$(id -u)" = 0 ]; then # root reads any file: a link to one the kernel refuses to read
  for t in /sys/bus/*/drivers_probe; do ln -s "$t" "$ini" && break; done
else
  cp "$work/ini.keep" "$ini" && chmod 200 "$ini"
fi
keys_to "$mail" $(tabs 4) space
box=$(new_window 15 "$mail_title" "$mail") || fail "no message after a save the file refused"
[ "$(owner "$box")" = "$mail" ] || fail "the message belongs to '$(owner "$box")', not to the mail window"
answer "$box" Return
mail_shown "$mail" || fail "the mail window closed on a save that did not go in"
rm -f "$ini" && cp "$work/ini.keep" "$ini"
keys_to "$mail" space # the focus is back on "Salva"
wait_for 10 bash -c "! xdotool search --onlyvisible --pid $app_pid --name '^$mail_title\$' | grep -qx $mail" ||
  fail "the second 'Salva' did not close the window"
[ "$(stored Oggetto)" = "Fatture marzo" ] || fail "the subject stored is '$(stored Oggetto)', not the one typed"

keys_to "$main" alt+F4
wait_exit 20
[ "$exit_code" = 0 ] || fail "the program ended with $exit_code"
echo "PASS"
