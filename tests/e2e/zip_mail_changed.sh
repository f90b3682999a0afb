#!/usr/bin/env bash
# The mail step of a definitive ZIP when the ZIP was changed before it, on a real X server with
# a window manager: while "Definitiva ?" is up the archive just made is replaced by a named
# pipe under its name. The program tells the clerk the ZIP changed, hands nothing to the mail
# client (whose open of the pipe would wait without end) and says the mail was not sent; the
# send dates of the ZIP that was made stay. File > Chiudi afterwards ends it with 0.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
need_tools 7z python3
start_display

invoices=(IT01234567890_FPA01.xml IT01234567890_FPR02.xml)
mail_client_user "${invoices[@]}"
# The stand-in xdg-email notes what it is given.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$work/mailed" >"$work/bin/xdg-email"
chmod +x "$work/bin/xdg-email"
key=$(folder_key "$folder")
zip="${zipdir}20240315_MAIL_${key}_XML.ZIP"
log="$work/app/XMLGESTALO_Debug.LOG"
started=$SECONDS

mail_zip_until_definitive "${invoices[@]}"
[ -f "$zip" ] || fail "no ZIP $zip: $(ls "$zipdir")"

echo "the ZIP replaced by a named pipe while 'Definitiva ?' is up"
rm -f "$zip" && mkfifo "$zip" || fail "no named pipe $zip"
answer "$definitive" Return
changed=$(new_window 30 "$main_title" "$main" "$confirm" "$definitive") ||
  fail "no message after 'Definitiva ?' (is the mail waiting on the pipe?): $(tail -3 "$log")"
grep -q -- "---XML-ZIP CAMBIATO PRIMA DELLA MAIL : $zip" "$log" || fail "the changed ZIP was not told: $(tail -3 "$log")"
[ "$(owner "$changed")" = "$main" ] || fail "the message belongs to '$(owner "$changed")', not to the main window $main"
answer "$changed" Return
not_sent=$(new_window 15 "Plicora" "$main") || fail "no 'Mail NON Inviata !!' after the changed ZIP"
answer "$not_sent" Return
[ ! -e "$work/mailed" ] || fail "the mail client was handed: $(cat "$work/mailed")"
grep -q "Do_InviaMail" "$log" && fail "the mail step ran on the changed ZIP"
[ -p "$zip" ] || fail "the pipe under the ZIP's name was touched"
sent=$(sent_files "$key")
[ "$sent" = "${#invoices[@]}" ] || fail "$sent files of ${#invoices[@]} have a send date in the archive"
still_running 1
if extra=$(new_window 1 '.+' "$main"); then fail "an unexpected window '$(xdotool getwindowname "$extra")' came up"; fi

close_from_menu
echo "PASS ($((SECONDS - started))s)"
