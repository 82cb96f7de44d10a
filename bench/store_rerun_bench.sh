#!/usr/bin/env bash
# Checking a list again within the maximum age: the second run of the same
# 1,000 rows over 100 keywords asks the site nothing, and costs little beyond
# the program's own start-up (stdcheck --version), timed in the same run.
# Then a first run with a new store beside one with --no-store.
#
# usage: [STDCHECK_BENCH_LATENCY=MS] bench/store_rerun_bench.sh STDCHECK SEARCH_SITE [RUNS]
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
stdcheck=$1
search_site=$2
runs=${3:-5}
work=$(mktemp -d)
. "$(dirname "$0")/../scripts/lib/search_site.sh"
cleanup() {
  stop_search_site
  rm -rf "$work"
}
trap cleanup EXIT

# 100 standards, ten editions of each asked for: 1,000 rows over 100 keywords.
for ((i = 1; i <= 100; i++)); do
  code=$((80000 + i))
  printf 'GBT%s\tGB/T %s-2020\t标准 %s\t2020-01-01\t部门\t现行\n' "$code" "$code" "$i" >>"$work/fixtures.tsv"
  for ((year = 2011; year <= 2020; year++)); do printf 'GB/T %s-%s\n' "$code" "$year" >>"$work/list.txt"; done
done

start_search_site "$search_site" "$work/site.out" --fixtures "$work/fixtures.tsv" ${STDCHECK_BENCH_LATENCY:+--latency "$STDCHECK_BENCH_LATENCY"}
host=$site_host

searches() {
  exec 3<>"/dev/tcp/${host%:*}/${host#*:}"
  printf 'GET /counts HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$host" >&3
  sed -n 's/^served //p' <&3 | tr -d '\r'
  exec 3<&-
}
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

store="$work/answers.sqlite"
first=$(seconds "$stdcheck" batch "$work/list.txt" --host "$host" --store "$store")
after_first=$(searches)
again=$(for _ in $(seq "$runs"); do seconds "$stdcheck" batch "$work/list.txt" --host "$host" --store "$store"; done | median)
after_again=$(searches)
startup=$(for _ in $(seq "$runs"); do seconds "$stdcheck" --version; done | median)
printf 'first run:  %.3f s, %s searches\n' "$first" "$after_first"
printf 'again (median of %d): %.3f s, %s searches more\n' "$runs" "$again" "$((after_again - after_first))"
printf 'start-up (stdcheck --version, median): %.3f s; again minus start-up: %.3f s\n' \
  "$startup" "$(awk -v a="$again" -v b="$startup" 'BEGIN {print a - b}')"

# What keeping answers costs a first run: a new store each time against none.
new_store=$(for i in $(seq "$runs"); do seconds "$stdcheck" batch "$work/list.txt" --host "$host" --store "$work/new$i.sqlite"; done | median)
no_store=$(for _ in $(seq "$runs"); do seconds "$stdcheck" batch "$work/list.txt" --host "$host" --no-store; done | median)
printf 'a new store (median): %.3f s; --no-store (median): %.3f s; ratio %.2f\n' \
  "$new_store" "$no_store" "$(awk -v a="$new_store" -v b="$no_store" 'BEGIN {print a / b}')"
