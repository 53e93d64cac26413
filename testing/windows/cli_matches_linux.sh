#!/usr/bin/env bash
# cli_matches_linux.sh LINUX_CLI WINDOWS_FOLDER TESTDATA WORK
# orvanel-cli.exe from the Windows folder, under Wine, against the Linux
# build's orvanel-cli on the same files: chart, match, index, search, note and
# rank (its CSV too), and the report's text (pdftotext) and pages. The library
# and the files written are named as an astrologer in India names them: in
# Devanagari, Tamil and accented Latin.
set -euo pipefail
# A command that fails ends the test: say which, and how.
trap 'echo "FAIL: line $LINENO exited with $?: $BASH_COMMAND"' ERR
here=$(cd "$(dirname "$0")" && pwd)
linux_cli=$1 folder=$2 testdata=$3 work=$4/cli
. "$here/wine.sh"
use_wine_prefix "$4/wine-prefix"

rm -rf "$work"
library="Kundli ज्योतिष"
mkdir -p "$work/$library/José" "$work/linux" "$work/windows"
cp "$testdata"/*.jhd "$work/$library/"
# Charts named in Devanagari and accented Latin in a subfolder, a note beside
# a chart and one in the subfolder.
boy="$library/José/राम शर्मा.jhd"
girl="$library/José/Łódź.jhd"
cp "$testdata/boy_hyderabad.jhd" "$work/$boy"
cp "$testdata/girl_chennai.jhd" "$work/$girl"
printf 'Asked about marriage in 2024.\r\nचन्द्र दशा\r\n' >"$work/$library/boy_hyderabad.txt"
printf 'Second marriage; Saturn return.\n' >"$work/$library/José/राम शर्मा.txt"
# Where each build writes its files: a folder in Tamil and accented Latin.
out="ஜாதகம் Clientes José"
cd "$work"
mkdir -p "linux/$out" "windows/$out"

failed=0
linux() { "$linux_cli" "$@"; }
windows() { run_wine 120 "$folder/orvanel-cli.exe" "$@"; }
same_json() { # NAME [compare_json.py options]
  local name=$1
  shift
  if ! python3 "$here/compare_json.py" "$@" "linux/$name.json" "windows/$name.json"; then
    echo "FAIL: $name differs"
    failed=1
  else
    echo "ok: $name"
  fi
}

# Every test chart: the same chart, or refused by both.
for file in "$library"/*.jhd "$library"/José/*.jhd; do
  chart=$(basename "$file" .jhd)
  linux_status=0 windows_status=0
  linux chart "$file" >"linux/chart-$chart.json" 2>/dev/null || linux_status=$?
  windows chart "$file" >"windows/chart-$chart.json" 2>/dev/null || windows_status=$?
  if [ $linux_status -ne 0 ] || [ $windows_status -ne 0 ]; then
    if [ $linux_status -ne 0 ] && [ $windows_status -ne 0 ]; then
      echo "ok: $chart refused by both"
    else
      echo "FAIL: $chart: the Linux build ends with $linux_status, the Windows one with $windows_status"
      failed=1
    fi
  else
    same_json "chart-$chart"
  fi
done
linux chart --true-node "$boy" >linux/chart-true-node.json
windows chart --true-node "$boy" >windows/chart-true-node.json
same_json chart-true-node

linux match "$boy" "$girl" >linux/match.json
windows match "$boy" "$girl" >windows/match.json
same_json match

library_windows=$(windows_path "$work/$library")
roots=(--path "$work/$library" "$library_windows")
linux index "$work/$library" --db linux/index.db --json >linux/index.json
windows index "$library_windows" --db windows/index.db --json >windows/index.json
same_json index
queries=(
  "all|"
  "place|--place Hyder"
  "years|--year-from 1980 --year-to 2001"
  "notes|--notes marriage"
  "devanagari-note|--notes चन्द्र"
  "name|--chartname शर्मा"
)
for query in "${queries[@]}"; do
  name=${query%%|*}
  read -r -a options <<<"${query#*|}"
  linux search --db linux/index.db --json "${options[@]}" >"linux/search-$name.json"
  windows search --db windows/index.db --json "${options[@]}" >"windows/search-$name.json"
  # The order of equally ranked rows follows each system's folder listing.
  same_json "search-$name" --unordered "${roots[@]}"
done

# A note found by the chart's path, and a ranking from a chart in Devanagari,
# also written as CSV into a folder in Tamil.
boy_windows=$(windows_path "$work/$boy")
linux note "$work/$boy" --db linux/index.db >linux/note.txt
windows note "$boy_windows" --db windows/index.db | tr -d '\r' >windows/note.txt
if cmp -s linux/note.txt windows/note.txt && grep -q 'Saturn return' windows/note.txt; then
  echo "ok: note"
else
  echo "FAIL: the note differs"
  diff linux/note.txt windows/note.txt || true
  failed=1
fi
linux rank "$work/$boy" --as boy --db linux/index.db --json --csv "linux/$out/साथी.csv" >linux/rank.json
windows rank "$boy_windows" --as boy --db windows/index.db --json --csv "windows/$out/साथी.csv" \
  >windows/rank.json
same_json rank "${roots[@]}"
# The CSV's paths written the Linux way.
python3 - "$library_windows" "$work/$library" "windows/$out/साथी.csv" >windows/rank.csv <<'PY'
import sys
windows_root, linux_root, path = sys.argv[1:]
with open(path, encoding="utf-8", newline="") as f:
    text = f.read()
while windows_root in text:
    start = text.index(windows_root)
    end = text.find(",", start)
    text = text[:start] + linux_root + text[start + len(windows_root):end].replace("\\", "/") + text[end:]
sys.stdout.write(text)
PY
if cmp -s "linux/$out/साथी.csv" windows/rank.csv && grep -q 'Łódź.jhd' windows/rank.csv; then
  echo "ok: rank --csv"
else
  echo "FAIL: the ranking's CSV differs"
  diff "linux/$out/साथी.csv" windows/rank.csv | head -n 20 || true
  failed=1
fi

# A new chart from typed details, where the program has them: the atlas and
# the time-zone history beside the Windows program give the same file.
if "$linux_cli" new-chart --help >/dev/null 2>&1; then
  details=(--name "Lakshmi Iyer" --date 1943-06-01 --time 04:07:09 --place "Chennai, India" -o new.jhd)
  (cd linux && "$linux_cli" new-chart "${details[@]}" >new-chart.txt)
  (cd windows && run_wine 120 "$folder/orvanel-cli.exe" new-chart "${details[@]}" | tr -d '\r' >new-chart.txt)
  if cmp -s linux/new-chart.txt windows/new-chart.txt && cmp -s linux/new.jhd windows/new.jhd; then
    echo "ok: new-chart"
  else
    echo "FAIL: new-chart differs"
    diff linux/new-chart.txt windows/new-chart.txt || true
    failed=1
  fi
fi

# Georgian is not among the fonts beside the program: its font is put in
# Windows' own fonts folder, where the report must find it.
cp /usr/share/fonts/truetype/noto/NotoSansGeorgian-{Regular,Bold}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
remarks="Both families agree, Śrī Rāma. विवाह शुभ हो। শুভ বিবাহ। திருமணம். ქორწილი."
linux report "$boy" "$girl" --charts south --remarks "$remarks" -o "linux/$out/मिलान.pdf" >/dev/null
windows report "$boy" "$girl" --charts south --remarks "$remarks" -o "windows/$out/मिलान.pdf" \
  >/dev/null
for system in linux windows; do
  pdftotext -enc UTF-8 "$system/$out/मिलान.pdf" "$system/report.txt"
  pdftoppm -r 72 -png "$system/$out/मिलान.pdf" "$system/page"
done
# The couple's names are their charts' names, in their own script.
if cmp -s linux/report.txt windows/report.txt && grep -q 'विवाह' windows/report.txt &&
  grep -q 'राम शर्मा' windows/report.txt && grep -q 'Łódź' windows/report.txt; then
  echo "ok: report text"
else
  echo "FAIL: the report's text differs"
  diff linux/report.txt windows/report.txt | head -n 20 || true
  failed=1
fi
# A name in accented Latin, from the path as typed, relative.
if windows report "$boy" "$girl" -o "windows/$out/José.pdf" >/dev/null &&
  pdftotext -enc UTF-8 "windows/$out/José.pdf" windows/josé.txt && grep -q 'राम शर्मा' windows/josé.txt; then
  echo "ok: report into José.pdf"
else
  echo "FAIL: no report written as José.pdf"
  failed=1
fi
# The pages look the same: every script drawn from the same fonts, those
# beside the program and the one in Windows' fonts folder.
for page in linux/page-*.png; do
  other=windows/${page#linux/}
  differing=$(compare -metric AE -fuzz 10% "$page" "$other" null: 2>&1 || true)
  if [ "$differing" = 0 ]; then
    echo "ok: report ${page#linux/} looks the same"
  else
    echo "FAIL: report ${page#linux/}: $differing pixels differ"
    failed=1
  fi
done
if [ "$(ls linux/page-*.png | wc -l)" != "$(ls windows/page-*.png | wc -l)" ]; then
  echo "FAIL: the reports have different numbers of pages"
  failed=1
fi
exit $failed
