#!/usr/bin/env bash
# A long list against a quick site: ROWS rows over KEYWORDS standards, each
# keyword searched once, the other rows answered from its page. Beside it,
# curl fetching the same KEYWORDS pages one after another over one
# connection. Prints wall times, the ratio and the batch's peak memory.
#
# usage: bench/many_rows_bench.sh STDCHECK SEARCH_SITE [ROWS KEYWORDS [SPEED]]
#   defaults: 200000 rows over 10000 keywords at --speed 8
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
stdcheck=$1
search_site=$2
rows=${3:-200000}
keywords=${4:-10000}
speed=${5:-8}
work=$(mktemp -d)
. "$(dirname "$0")/../scripts/lib/search_site.sh"
cleanup() {
  stop_search_site
  rm -rf "$work"
}
trap cleanup EXIT

awk -v k="$keywords" 'BEGIN {
  for (i = 1; i <= k; i++)
    printf "GBT%d\tGB/T %d-2020\t标准 %d\t2020-01-01\t部门\t现行\n", 100000 + i, 100000 + i, i
}' >"$work/fixtures.tsv"
# Rows cycle over the keywords; every other round asks for the 2010 edition.
awk -v k="$keywords" -v n="$rows" 'BEGIN {
  for (i = 0; i < n; i++)
    printf "GB/T %d-%d\n", 100001 + i % k, (int(i / k) % 2 == 1) ? 2010 : 2020
}' >"$work/list.txt"
start_search_site "$search_site" "$work/site.out" --fixtures "$work/fixtures.tsv"
host=$site_host
awk -v k="$keywords" -v h="$host" 'BEGIN {
  for (i = 1; i <= k; i++) printf "url = \"http://%s/s.jsp?keyword=GB/T%d&pageNum=1\"\noutput = /dev/null\n", h, 100000 + i
}' >"$work/curl.conf"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

start=$(now)
/usr/bin/time -f '%M' -o "$work/peak" "$stdcheck" batch "$work/list.txt" --host "$host" \
  --no-store --speed "$speed" --output "$work/out.tsv" >/dev/null 2>&1 || true
batch=$(elapsed "$start" "$(now)")
start=$(now)
curl --silent --show-error -K "$work/curl.conf"
baseline=$(elapsed "$start" "$(now)")
answered=$(($(wc -l <"$work/out.tsv") - 1))
printf '%s rows over %s keywords, --speed %s: stdcheck %s s (%s rows written, peak %s MB)  curl %s pages %s s  ratio %s\n' \
  "$rows" "$keywords" "$speed" "$batch" "$answered" "$(($(cat "$work/peak") / 1024))" \
  "$keywords" "$baseline" "$(awk -v a="$batch" -v b="$baseline" 'BEGIN { printf "%.1f", a / b }')"
