#!/usr/bin/env bash
# Whole batches against stand-in sites that are slow, failing or gone, with
# curl fetching the same pages as the baseline: wall times side by side.
#
# usage: bench/pace_bench.sh STDCHECK SEARCH_SITE [SCENARIO...]
#   STDCHECK     the stdcheck program (a GUI-less build will do)
#   SEARCH_SITE  the search-site program
#   SCENARIO     parallel, failing, stopped, retry-after (all four when none)
#
#   parallel     200 rows over 100 keywords, site latency 300 ms: --speed 8
#                against curl --parallel --parallel-max 8, --speed 1 against
#                curl fetching one URL after another over one connection
#   failing      one keyword of six answered with HTTP 500 every time
#   stopped      3 rows, nothing listening on the site's port
#   retry-after  33 rows over 13 keywords; of every 6 searches the site
#                refuses 2 with 503 and Retry-After: 1
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
stdcheck=$1
search_site=$2
shift 2
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(parallel failing stopped retry-after)

work=$(mktemp -d)
. "$(dirname "$0")/../scripts/lib/search_site.sh"
cleanup() {
  stop_search_site
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# KEYWORDS standards GB/T 90001.. with a current 2020 edition; the list asks
# for ROWS rows cycling over them, odd rounds the 2010 edition (有新标准).
make_site_and_list() {
  local keywords=$1 rows=$2 i
  : >"$work/fixtures.tsv"
  : >"$work/list.txt"
  for ((i = 1; i <= keywords; i++)); do
    printf 'GBT%s\tGB/T %s-2020\t标准 %s\t2020-01-01\t部门\t现行\n' $((90000 + i)) $((90000 + i)) "$i" \
      >>"$work/fixtures.tsv"
  done
  for ((i = 0; i < rows; i++)); do
    local year=2020
    (((i / keywords) % 2 == 1)) && year=2010
    printf 'GB/T %s-%s\n' $((90001 + i % keywords)) "$year" >>"$work/list.txt"
  done
}

# Runs one batch with a store of its own (no row spared its search); sets
# batch_seconds, batch_status and batch_unknown.
run_batch() {
  local host=$1
  shift
  rm -f "$work/answers.sqlite"
  local start end
  start=$(now)
  set +e
  STDCHECK_STORE="$work/answers.sqlite" "$stdcheck" batch "$work/list.txt" --host "$host" "$@" \
    >"$work/batch.tsv" 2>"$work/batch.err"
  batch_status=$?
  set -e
  end=$(now)
  batch_seconds=$(seconds "$start" "$end")
  batch_unknown=$(awk -F'\t' 'NR > 1 && $3 == "未知"' "$work/batch.tsv" | wc -l)
}

# The site's URLs for the keywords, as stdcheck asks them.
keyword_urls() {
  local host=$1 keywords=$2 i
  for ((i = 1; i <= keywords; i++)); do
    printf 'http://%s/s.jsp?keyword=GBT%s&pageNum=1\n' "$host" $((90000 + i))
  done
}

curl_seconds() {
  local start end
  start=$(now)
  curl --silent --show-error --no-progress-meter "$@" >/dev/null
  end=$(now)
  seconds "$start" "$end"
}

scenario_parallel() {
  make_site_and_list 100 200
  start_search_site "$search_site" "$work/site.out" --latency 300 --fixtures "$work/fixtures.tsv"
  local host=$site_host
  local -a args=()
  local url
  while read -r url; do args+=(-o /dev/null "$url"); done < <(keyword_urls "$host" 100)
  for speed in 8 1; do
    run_batch "$host" --speed "$speed"
    local baseline
    if [ "$speed" = 8 ]; then
      baseline=$(curl_seconds --parallel --parallel-max 8 "${args[@]}")
    else
      baseline=$(curl_seconds "${args[@]}")
    fi
    printf 'parallel  --speed %s  200 rows, 100 keywords   stdcheck %7s s  curl %7s s  ratio %s  未知 %s  exit %s\n' \
      "$speed" "$batch_seconds" "$baseline" "$(awk -v a="$batch_seconds" -v b="$baseline" 'BEGIN { printf "%.3f", a / b }')" \
      "$batch_unknown" "$batch_status"
  done
  stop_search_site
}

scenario_failing() {
  make_site_and_list 6 6
  start_search_site "$search_site" "$work/site.out" --fixtures "$work/fixtures.tsv" \
    --fault-on GBT90003=status:500
  run_batch "$site_host"
  printf 'failing   one keyword of 6 answered with 500  stdcheck %7s s  未知 %s  exit %s\n' \
    "$batch_seconds" "$batch_unknown" "$batch_status"
  stop_search_site
}

scenario_stopped() {
  make_site_and_list 3 3
  # A port that was just free: nothing listens on it.
  start_search_site "$search_site" "$work/site.out" --fixtures "$work/fixtures.tsv"
  local host=$site_host
  stop_search_site
  run_batch "$host"
  printf 'stopped   3 rows, nothing listening           stdcheck %7s s  未知 %s  exit %s  stderr: %s\n' \
    "$batch_seconds" "$batch_unknown" "$batch_status" "$(grep -m1 '^stdcheck: ' "$work/batch.err" || true)"
}

scenario_retry_after() {
  make_site_and_list 13 33
  start_search_site "$search_site" "$work/site.out" --fixtures "$work/fixtures.tsv" --throttle 6:2:503:1
  run_batch "$site_host"
  printf 'retry-after  33 rows, 13 keywords, 2 of 6 refused  stdcheck %7s s  未知 %s  exit %s\n' \
    "$batch_seconds" "$batch_unknown" "$batch_status"
  stop_search_site
}

echo "nproc $(nproc)"
for s in "${scenarios[@]}"; do
  case $s in
  parallel) scenario_parallel ;;
  failing) scenario_failing ;;
  stopped) scenario_stopped ;;
  retry-after) scenario_retry_after ;;
  *)
    echo "pace_bench.sh: unknown scenario $s" >&2
    exit 2
    ;;
  esac
done
