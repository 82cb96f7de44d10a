#!/usr/bin/env bash
# A whole batch against a rate-limited stand-in site: wall time, searches the
# site served and refused, rows read 未知, and the site's own floor, the
# least time its limit allows for the rows: (rows - burst) / rate.
#
# usage: bench/rate_limit_bench.sh STDCHECK SEARCH_SITE [ROWS] [RATE:BURST:BLOCK] [BATCH OPTION...]
#   STDCHECK      the stdcheck program (a GUI-less build will do)
#   SEARCH_SITE   the search-site program
#   ROWS          distinct standards in the list (40)
#   RATE:BURST:BLOCK  the site's --rate-limit (2:5:5)
#   BATCH OPTION  passed on to "stdcheck batch", e.g. --speed 4 --retries 2
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
stdcheck=$1
search_site=$2
rows=${3:-40}
limit=${4:-2:5:5}
shift $(( $# < 4 ? $# : 4 ))

IFS=: read -r rate burst block <<<"$limit"
work=$(mktemp -d)
. "$(dirname "$0")/../scripts/lib/search_site.sh"
cleanup() {
  stop_search_site
  rm -rf "$work"
}
trap cleanup EXIT

# One current edition per standard; the list asks for exactly that edition.
for ((i = 1; i <= rows; i++)); do
  code=$((90000 + i))
  printf 'GBT%s\tGB/T %s-2020\t标准 %s\t2020-01-01\t部门\t现行\n' "$code" "$code" "$i" >>"$work/fixtures.tsv"
  printf 'GB/T %s-2020\n' "$code" >>"$work/list.txt"
done

start_search_site "$search_site" "$work/site.out" --rate-limit "$limit" --fixtures "$work/fixtures.tsv"
host=$site_host

# Answers kept by an earlier run would spare the site searches: a store of its own.
export STDCHECK_STORE="$work/answers.sqlite"
start=$(date +%s.%N)
set +e
"$stdcheck" batch "$work/list.txt" --host "$host" "$@" >"$work/batch.tsv" 2>"$work/batch.err"
status=$?
set -e
end=$(date +%s.%N)

# The site's counts, over a plain connection: no client beyond bash needed.
exec 3<>"/dev/tcp/${host%:*}/${host#*:}"
printf 'GET /counts HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$host" >&3
counts=$(cat <&3)
exec 3<&-
served=$(sed -n 's/^served \([0-9]*\).*/\1/p' <<<"$counts")
refused=$(sed -n 's/^refused \([0-9]*\).*/\1/p' <<<"$counts")

# A header line, then per row: 序号, the number, its status, ...
unknown=$(awk -F'\t' 'NR > 1 && $3 == "未知"' "$work/batch.tsv" | wc -l)
current=$(awk -F'\t' 'NR > 1 && $3 == "现行"' "$work/batch.tsv" | wc -l)

awk -v rows="$rows" -v limit="$limit" -v rate="$rate" -v burst="$burst" -v block="$block" \
    -v start="$start" -v end="$end" -v served="$served" -v refused="$refused" \
    -v unknown="$unknown" -v current="$current" -v status="$status" 'BEGIN {
  floor = rows > burst ? (rows - burst) / rate : 0
  printf "rows %d at --rate-limit %s (rate %s/s, burst %s, block %s s)\n", rows, limit, rate, burst, block
  printf "wall time        %8.1f s   (exit code %d)\n", end - start, status
  printf "site floor       %8.1f s   ((rows - burst) / rate)\n", floor
  printf "searches served  %8d\n", served
  printf "searches refused %8d\n", refused
  printf "rows 现行        %8d\n", current
  printf "rows 未知        %8d\n", unknown
}'
if [ "$status" -ne 0 ]; then
  echo "stdcheck batch exited with $status:" >&2
  tail -5 "$work/batch.err" >&2
fi
