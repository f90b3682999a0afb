#!/usr/bin/env bash
# Closing the main window while its settings cannot be saved. First the settings file
# QOR_PLCR.INI is replaced by a folder and the clerk closes from the menu (File > Chiudi) by
# the keyboard: asked whether to close all the same, losing the settings, "No" keeps the
# program running with its window shown; once the folder goes, File > Chiudi ends it with 0
# and the settings are on disk. Then the settings folder's disk has one block left: the new
# settings do not fit, so the user is told the settings were not saved and why ("disco
# pieno"), the window stays open on "No", and QOR_PLCR.INI is the same byte for byte. Once
# there is room again, closing saves them. The settings folder is then a small disk (tmpfs)
# of the test's own, in a mount namespace of its own; where mounting is refused that second
# road is skipped.
set -uo pipefail
program=${1:?path of the Plicora executable}
if [ -z "${FULL_DISK_NS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  FULL_DISK_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
start_display
start_a11y

folder="$work/fatture/" zipdir="$work/zip/"
mkdir -p "$folder" "$zipdir"
configured_user "$folder" "$zipdir"
ini="$work/win/QOR_PLCR.INI"
# fill_disk <blocks>: a file of the test's own takes every block of the disk but that many.
fill_disk() {
  rm -f "$work/win/.filler"
  dd if=/dev/zero of="$work/win/.filler" bs=4096 2>/dev/null
  local size
  size=$(stat -c %s "$work/win/.filler")
  truncate -s $((size / 4096 * 4096 - $1 * 4096)) "$work/win/.filler"
}

# shown: the main window is still on the screen.
shown() { xwininfo -id "$main" 2>/dev/null | grep -q 'Map State: IsViewable'; }

echo "File > Chiudi with the settings file replaced by a folder"
start_app
run_until_main " _MAIN_ M_MV.Main"
main=$(main_window)
rm -f "$ini" && mkdir "$ini" || fail "QOR_PLCR.INI could not be replaced by a folder"
keys_to "$main" alt+f c
box=$(new_window 15 "$main_title" "$main") || fail "no question after File > Chiudi with settings that cannot be saved"
asked=$(wait_text 50 'Chiudo comunque la finestra')
[ -n "$asked" ] || fail "the box does not ask whether to close all the same: $(texts_shown)"
answer "$box" Return # "No", the default button
sleep 1
ended && { wait "$app_pid"; fail "the program ended (exit $?) on 'No' to File > Chiudi"; }
shown || fail "the main window is no longer shown after 'No'"
[ -d "$ini" ] || fail "QOR_PLCR.INI is no longer the folder the test made"

echo "File > Chiudi again once the folder is gone"
rmdir "$ini"
close_from_menu
grep -q "^Pth_0=$folder"$'\r' "$ini" && grep -q '^Sended=' "$ini" && grep -q '^F_ZipXML_Size=' "$ini" ||
  fail "the settings are not on disk after closing again: $(cat "$ini" 2>/dev/null)"

if [ -z "${FULL_DISK_NS:-}" ]; then
  echo "SKIP: no mount namespace here for the full disk"
  echo "PASS"
  exit 0
fi
if ! mount -t tmpfs -o size=1m tmpfs "$work/win"; then
  echo "SKIP: no file system can be mounted here for the full disk"
  echo "PASS"
  exit 0
fi
cleanup_disk() { umount -l "$work/win" 2>/dev/null; cleanup; }
trap cleanup_disk EXIT
configured_user "$folder" "$zipdir"

start_app
run_until_main "" # the archive is there from the first road
main=$(main_window)

echo "closing the main window with one block left on the settings disk"
fill_disk 1
cp "$ini" "$work/ini.keep"
keys_to "$main" alt+F4
box=$(new_window 15 "$main_title" "$main") || fail "no message after a close whose settings did not fit"
told=$(wait_text 50 'Impostazioni NON salvate')
[ -n "$told" ] || fail "the message does not tell the settings were not saved: $(texts_shown)"
case "$told" in
  *"QOR_PLCR.INI|"*"disco pieno"*) ;;
  *) fail "the message does not tell the disk is full: $told" ;;
esac
answer "$box" Return # "No": the window stays open
sleep 0.5
ended && fail "the program ended on 'No'"
cmp -s "$ini" "$work/ini.keep" || fail "QOR_PLCR.INI changed: $(od -c "$ini" | head -5)"

echo "closing again once there is room"
rm -f "$work/win/.filler"
keys_to "$main" alt+F4
wait_exit 20
[ "$exit_code" = 0 ] || fail "the program ended with $exit_code"
grep -q '^Sended=' "$ini" || fail "the settings were not saved once there was room: $(cat "$ini")"
echo "PASS"
