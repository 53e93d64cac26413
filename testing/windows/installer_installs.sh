#!/usr/bin/env bash
# installer_installs.sh INSTALLER LINUX_CLI TESTDATA WORK
# Runs the installer silently (/S) into a fresh Wine prefix, checks the
# program folder, the Start-menu entry and the uninstaller, runs the installed
# orvanel-cli.exe from another folder against the Linux build, uninstalls.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
installer=$1 linux_cli=$2 testdata=$3 work=$4/installer
if [ -z "${ORVANEL_ON_XVFB:-}" ]; then
  ORVANEL_ON_XVFB=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
. "$here/wine.sh"
rm -rf "$work"
mkdir -p "$work"
use_wine_prefix "$work/wine-prefix" fresh

run_wine 300 "$installer" /S
timeout 120 wineserver -w
program_folder="$WINEPREFIX/drive_c/Program Files/Orvanel"
start_menu=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/Orvanel.lnk' | head -n 1)
failed=0
check() { # DESCRIPTION TEST...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}
check "both programs under Program Files" test -f "$program_folder/orvanel.exe" -a -f "$program_folder/orvanel-cli.exe"
check "the Qt platform plugin" test -f "$program_folder/platforms/qwindows.dll"
check "the ephemeris files" test -f "$program_folder/ephe/semo_18.se1"
check "the licence" test -f "$program_folder/LICENSE.txt"
check "the uninstaller" test -f "$program_folder/Uninstall Orvanel.exe"
check "the Start-menu entry" test -n "$start_menu"

# From the user's own folder, as the Start-menu entry starts it.
cd "$WINEPREFIX/drive_c/users"
cp "$testdata/girl_chennai.jhd" .
"$linux_cli" chart girl_chennai.jhd >"$work/linux.json"
run_wine 120 "C:\\Program Files\\Orvanel\\orvanel-cli.exe" chart girl_chennai.jhd >"$work/windows.json"
check "the installed orvanel-cli.exe computes the Linux build's chart" \
  python3 "$here/compare_json.py" "$work/linux.json" "$work/windows.json"

run_wine 120 "$program_folder/Uninstall Orvanel.exe" /S
timeout 120 wineserver -w
check "the uninstaller removes the program folder" test ! -e "$program_folder"
check "the uninstaller removes the Start-menu entry" test ! -e "$start_menu"
exit $failed
