#!/usr/bin/env bash
# installer_installs.sh INSTALLER LINUX_CLI TESTDATA WORK
# Runs the installer silently (/S) into a fresh Wine prefix, into a folder
# named in Devanagari (/D=), checks the program folder, the Start-menu entry
# and the uninstaller, runs the installed orvanel-cli.exe from another folder
# against the Linux build (a chart, and a report in its fonts), uninstalls;
# then installs into a folder that was there already, which the uninstaller
# leaves with what else it holds.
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

# install FOLDER: silently, into FOLDER. /D= comes last and takes the rest of
# the command line, spaces and all, but no quotes, which Wine would put
# around an argument with spaces: cmd passes the line on as it stands.
install() {
  run_wine 300 cmd /c "$(windows_path "$installer") /S /D=$1"
  timeout 120 wineserver -w
}
install "C:\\Program Files\\ज्योतिष सॉफ़्टवेयर\\Orvanel"
vendor_folder="$WINEPREFIX/drive_c/Program Files/ज्योतिष सॉफ़्टवेयर"
program_folder="$vendor_folder/Orvanel"
program_windows="C:\\Program Files\\ज्योतिष सॉफ़्टवेयर\\Orvanel"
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

# From the user's own folder, as the Start-menu entry starts it: the
# ephemeris and the fonts are found in the folder named in Devanagari.
cd "$WINEPREFIX/drive_c/users"
cp "$testdata/girl_chennai.jhd" .
cp "$testdata/boy_hyderabad.jhd" "राम शर्मा.jhd"
"$linux_cli" chart girl_chennai.jhd >"$work/linux.json"
run_wine 120 "$program_windows\\orvanel-cli.exe" chart girl_chennai.jhd >"$work/windows.json"
check "the installed orvanel-cli.exe computes the Linux build's chart" \
  python3 "$here/compare_json.py" "$work/linux.json" "$work/windows.json"
remarks="विवाह शुभ हो। திருமணம்."
"$linux_cli" report "राम शर्मा.jhd" girl_chennai.jhd --remarks "$remarks" -o linux.pdf >/dev/null
run_wine 120 "$program_windows\\orvanel-cli.exe" report "राम शर्मा.jhd" girl_chennai.jhd \
  --remarks "$remarks" -o report.pdf >/dev/null || true
pdftotext -enc UTF-8 linux.pdf "$work/linux.txt"
pdftotext -enc UTF-8 report.pdf "$work/report.txt" 2>/dev/null || true
# A script without its font would print as question marks.
check "a report from there prints Devanagari and Tamil as the Linux build does" \
  cmp -s "$work/linux.txt" "$work/report.txt"
check "the list of folders the installer made" test -f "$program_folder/Uninstall Orvanel folders.txt"

run_wine 120 "$program_folder/Uninstall Orvanel.exe" /S
timeout 120 wineserver -w
check "the uninstaller removes the program folder" test ! -e "$program_folder"
check "and the folder above it that the installer made" test ! -e "$vendor_folder"
check "but not Program Files" test -d "$WINEPREFIX/drive_c/Program Files"
check "the uninstaller removes the Start-menu entry" test ! -e "$start_menu"

# A folder that was there, holding a file of the user's: both stay.
mkdir -p "$WINEPREFIX/drive_c/Tools"
echo kept >"$WINEPREFIX/drive_c/Tools/notes.txt"
install "C:\\Tools"
check "an install into a folder that was there" test -f "$WINEPREFIX/drive_c/Tools/orvanel-cli.exe"
run_wine 120 "$WINEPREFIX/drive_c/Tools/Uninstall Orvanel.exe" /S
timeout 120 wineserver -w
check "its uninstaller removes the program" test ! -e "$WINEPREFIX/drive_c/Tools/orvanel-cli.exe" \
  -a ! -e "$WINEPREFIX/drive_c/Tools/ephe"
check "and leaves the folder with the user's file" test -f "$WINEPREFIX/drive_c/Tools/notes.txt"
exit $failed
