# Sourced by the Windows program's tests: Wine in a prefix of the test's own,
# quiet, without the Mono and Gecko installers, and stopped on exit.
# use_wine_prefix FOLDER [fresh]   make (or reuse) the prefix and use it
# windows_path PATH                the path as Wine's programs see it (Z:\...)
# run_wine SECONDS PROGRAM ARG...  run, ended after SECONDS
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="

use_wine_prefix() {
  export WINEPREFIX=$1
  if [ "${2:-}" = fresh ]; then rm -rf "$WINEPREFIX"; fi
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  if [ ! -e "$WINEPREFIX/.made" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    timeout 120 wine wineboot --init >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    touch "$WINEPREFIX/.made"
  fi
}

windows_path() {
  printf 'Z:%s' "$1" | tr / '\\'
}

run_wine() {
  local seconds=$1
  shift
  timeout -k 5 "$seconds" wine "$@"
}
