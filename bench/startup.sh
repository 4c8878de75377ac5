#!/usr/bin/env bash
# Whole-process measurements of the shipped executable on a virtual display: time from start until
# the window is on screen, and the memory of the app with its web engine processes once the page has
# settled. Usage: bench/startup.sh <path to morvane-chat> [runs]
set -euo pipefail
app=${1:?path to morvane-chat}
runs=${2:-5}
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"; fi

# The app and every process it started (the web engine's processes are its children).
descendants() {
  echo "$1"
  for child in $(pgrep -P "$1" || true); do descendants "$child"; done
}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$app" & pid=$!
  xdotool search --sync --onlyvisible --name '^Morvane$' >/dev/null
  shown=$(date +%s%N)
  sleep 3
  rss=0
  for p in $(descendants "$pid"); do
    kb=$(awk '/VmRSS/ {print $2}' "/proc/$p/status" 2>/dev/null || echo 0)
    rss=$((rss + kb))
  done
  kill -TERM "$pid"; wait "$pid" || true
  echo "run $i: window shown after $(( (shown - start) / 1000000 )) ms; resident memory $((rss / 1024)) MiB (app and web engine)"
done
