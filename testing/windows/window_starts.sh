#!/usr/bin/env bash
# window_starts.sh WINDOWS_FOLDER WORK
# Starts orvanel.exe under Wine on a virtual X display and waits for its main
# window, found by its title "Orvanel"; leaves a screenshot in WORK.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folder=$1 work=$2/window
if [ -z "${ORVANEL_ON_XVFB:-}" ]; then
  ORVANEL_ON_XVFB=1 exec xvfb-run -a -s '-screen 0 1400x1000x24' "$0" "$@"
fi
. "$here/wine.sh"
use_wine_prefix "$2/wine-prefix"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
timeout -k 5 120 wine "$folder/orvanel.exe" >"$work/orvanel.log" 2>&1 &
program=$!
for _ in $(seq 1 90); do
  if xwininfo -root -tree | grep -q '"Orvanel": ('; then
    sleep 3 # let it paint
    import -window root "$work/window.png" || true
    echo "ok: the window \"Orvanel\" is shown (screenshot $work/window.png)"
    kill "$program" 2>/dev/null || true
    exit 0
  fi
  if ! kill -0 "$program" 2>/dev/null; then
    echo "FAIL: orvanel.exe ended before its window was shown"
    cat "$work/orvanel.log"
    exit 1
  fi
  sleep 1
done
echo "FAIL: no window \"Orvanel\" after 90 s"
xwininfo -root -tree | grep '"' | head -n 20
exit 1
