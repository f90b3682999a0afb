#!/usr/bin/env bash
# The mail step of a definitive ZIP through the desktop's mail client, on a real X server with
# a window manager. The stand-in xdg-email keeps the program waiting a few seconds, as a mail
# client that was not running yet does; meanwhile the user clicks the menu bar, presses
# File > Chiudi and closes the window from its frame (Alt+F4). What is clicked or typed during
# the wait is dropped: once the client has the mail, the program tells to complete it there, no
# menu opens, it does not close. The same frame close while a silent SMTP server is waited for
# on the direct road: the program stays and tells the failure. File > Chiudi afterwards ends
# it with 0.
set -uo pipefail
program=${1:?path of the Plicora executable}
source "$(dirname "$0")/lib.sh"
need_tools 7z
start_display
start_a11y

invoices=(IT01234567890_FPA01.xml IT01234567890_FPR02.xml)
mail_client_user "${invoices[@]}"
# The stand-in xdg-email hands the mail to the client and waits.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s.tmp" && mv "%s.tmp" "%s"\nsleep 6\n' \
  "$work/mailed" "$work/mailed" "$work/mailed" >"$work/bin/xdg-email"
chmod +x "$work/bin/xdg-email"
log="$work/app/XMLGESTALO_Debug.LOG"
started=$SECONDS

mail_zip_until_definitive "${invoices[@]}"
answer "$definitive" Return

echo "the mail client has the mail: the user clicks and types while the program waits"
wait_for 30 test -s "$work/mailed" || fail "xdg-email was not started: $(grep -i 'mail' "$log" | tail -5)"
grep -qx -- "--attach" "$work/mailed" || fail "the mail carries no attachment: $(cat "$work/mailed")"
xdotool mousemove --window "$main" 20 12 click 1
xdotool key --clearmodifiers --delay 40 alt+f c
xdotool mousemove --window "$main" 20 12 click 1
# The window manager's close (Alt+F4, the frame's close box) is a request of the user too.
xdotool key --clearmodifiers alt+F4
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the program ended in the middle of the mail: the frame's close acted during the wait"

done_box=$(new_window 30 ".+" "$main" "$confirm" "$definitive") || fail "no message after the mail was handed over"
[ "$(xdotool getwindowname "$done_box")" = "Plicora" ] || fail "after the wait came '$(xdotool getwindowname "$done_box")'"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended: input made during the wait was delivered afterwards"
grep -q "Client di Posta : posta.desktop" "$log" || fail "the mail client was not looked up"
# A menu opened by a late click would be a window of the program's own class.
for id in $(xdotool search --onlyvisible --pid "$app_pid" --name '.*' 2>/dev/null); do
  case "$id" in "$main" | "$done_box") continue ;; esac
  xprop -id "$id" WM_CLASS 2>/dev/null | grep -qi '"plicora"' || continue
  fail "an unexpected window '$(xdotool getwindowname "$id")' ($(xprop -id "$id" WM_CLASS)) came up"
done
answer "$done_box" Return
still_running 2
if extra=$(new_window 1 '.+' "$main"); then fail "an unexpected window '$(xdotool getwindowname "$extra")' came up"; fi

echo "the same on the direct road: a server that never answers, the user closes the window meanwhile"
/usr/bin/python3 "$(dirname "$0")/../support/smtp_server.py" --out "$work" --silent >"$work/smtp.port" 2>"$work/smtp.log" &
smtp_pid=$!
trap 'stop "$smtp_pid"; cleanup' EXIT
wait_for 30 test -s "$work/smtp.port" || fail "no test SMTP server: $(cat "$work/smtp.log")"
# The stored form of the password "segreta", as "Configura Mail" writes it.
stored=$(python3 -c '
key = b"Plicora!Qor"
s = "".join(chr(65 + ((b ^ key[i % len(key)]) >> 4)) + chr(97 + ((b ^ key[i % len(key)]) & 15))
            for i, b in enumerate("segreta".encode()))
print(s.encode().hex().upper())')
settings="SMTP=127.0.0.1\\r\\nPorta=$(head -n1 "$work/smtp.port")\\r\\nUser=ditta\\r\\nPasswd=$stored\\r\\nMittente=ditta@x.it"
sed -i "s/^Mode=MAPI\\r\$/Mode=CDO\\r\\n$settings\\r/" "$work/win/QOR_PLCR.INI"
click_control 3 "Invia Mail" # a right click sends a mail of free text
wait_for 10 grep -q "===  SendEmail - CDO" "$log" || fail "the direct road was not taken: $(tail -5 "$log")"
sleep 1
xdotool key --clearmodifiers alt+F4
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "the program ended while the mail server was talked to"
failed=$(new_window 70 "M_MV.SendEmail - SEND" "$main") || fail "no message on the server's silence"
stop "$smtp_pid"
answer "$failed" Return
errors=$(new_window 10 "$main_title - DO_InviaMail" "$main") || fail "no 'Invio Mail CON ERRORI !!'"
answer "$errors" Return
still_running 2

close_from_menu
echo "PASS ($((SECONDS - started))s)"
