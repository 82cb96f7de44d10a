#!/usr/bin/env bash
# How long a batch takes to tell a site that gives nothing back: searches that
# are taken and never answered (stall), connections never taken (a listener
# whose queue is full), and detail pages that never answer while the searches
# do. Prints one line per case and speed: the wall time, the exit code and the
# first line on standard error.
#
# usage: bench/silent_site_bench.sh STDCHECK SEARCH_SITE [ROWS] [SPEED...]
#   STDCHECK      the stdcheck program
#   SEARCH_SITE   the search-site program
#   ROWS          rows in the list (10)
#   SPEED         the speeds to run at (1 8)
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
stdcheck=$1
search_site=$2
rows=${3:-10}
shift $(( $# < 3 ? $# : 3 ))
speeds=("$@")
[ ${#speeds[@]} -gt 0 ] || speeds=(1 8)

work=$(mktemp -d)
. "$(dirname "$0")/../scripts/lib/search_site.sh"
listener=
cleanup() {
  stop_search_site
  [ -n "$listener" ] && kill "$listener" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Rows whose standards were replaced: each needs the detail pages.
for ((i = 0; i < rows; i++)); do
  case $((i % 3)) in
    0) echo "GBJ 16-87" ;;
    1) echo "GB 50045-95" ;;
    2) echo "GB/T 50001-2010" ;;
  esac
done >"$work/list.txt"
export STDCHECK_STORE="$work/answers.sqlite"

run() {  # case speed host
  local start end status
  start=$(date +%s.%N)
  set +e
  "$stdcheck" batch "$work/list.txt" --no-store --speed "$2" --host "$3" >/dev/null 2>"$work/err"
  status=$?
  set -e
  end=$(date +%s.%N)
  printf '%-24s speed %-2s %6.1f s  exit %s  %s\n' "$1" "$2" "$(echo "$end - $start" | bc)" \
    "$status" "$(head -n 1 "$work/err")"
}

start_search_site "$search_site" "$work/stall.out" --fault stall
for s in "${speeds[@]}"; do run "searches never answered" "$s" "$site_host"; done
stop_search_site

start_search_site "$search_site" "$work/details.out" --detail-fault stall
for s in "${speeds[@]}"; do run "detail pages silent" "$s" "$site_host"; done
stop_search_site

# A listener that takes no connection, its queue filled by one of its own.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(0)
print(s.getsockname()[1], flush=True)
c = socket.create_connection(s.getsockname())
time.sleep(3600)
' >"$work/port" &
listener=$!
while [ ! -s "$work/port" ]; do sleep 0.05; done
for s in "${speeds[@]}"; do run "connections never taken" "$s" "127.0.0.1:$(cat "$work/port")"; done
