#!/usr/bin/env bash
# cli_matches_linux.sh LINUX_CLI WINDOWS_FOLDER TESTDATA WORK
# orvanel-cli.exe from the Windows folder, under Wine, against the Linux
# build's orvanel-cli on the same files: chart, match, index and search, and
# the report's text (pdftotext) with its fonts (pdffonts).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux_cli=$1 folder=$2 testdata=$3 work=$4/cli
. "$here/wine.sh"
use_wine_prefix "$4/wine-prefix"

rm -rf "$work"
mkdir -p "$work/library/north" "$work/linux" "$work/windows"
cp "$testdata"/*.jhd "$work/library/"
# A name in Devanagari, a note beside a chart and one in a subfolder.
cp "$testdata/boy_hyderabad.jhd" "$work/library/north/राम शर्मा.jhd"
printf 'Asked about marriage in 2024.\r\nचन्द्र दशा\r\n' >"$work/library/boy_hyderabad.txt"
printf 'Second marriage; Saturn return.\n' >"$work/library/north/राम शर्मा.txt"
cd "$work"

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
for file in library/*.jhd; do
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
linux chart --true-node "library/north/राम शर्मा.jhd" >linux/chart-true-node.json
windows chart --true-node "library/north/राम शर्मा.jhd" >windows/chart-true-node.json
same_json chart-true-node

linux match library/boy_hyderabad.jhd library/girl_chennai.jhd >linux/match.json
windows match library/boy_hyderabad.jhd library/girl_chennai.jhd >windows/match.json
same_json match

library_windows=$(windows_path "$work/library")
roots=(--path "$work/library" "$library_windows")
linux index "$work/library" --db linux/index.db --json >linux/index.json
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
linux report library/boy_hyderabad.jhd library/girl_chennai.jhd --charts south \
  --remarks "$remarks" -o linux/report.pdf >/dev/null
windows report library/boy_hyderabad.jhd library/girl_chennai.jhd --charts south \
  --remarks "$remarks" -o windows/report.pdf >/dev/null
for system in linux windows; do
  pdftotext -enc UTF-8 "$system/report.pdf" "$system/report.txt"
  pdftoppm -r 72 -png "$system/report.pdf" "$system/page"
done
if cmp -s linux/report.txt windows/report.txt && grep -q 'विवाह' windows/report.txt; then
  echo "ok: report text"
else
  echo "FAIL: the report's text differs"
  diff linux/report.txt windows/report.txt | head -n 20 || true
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
