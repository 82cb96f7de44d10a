# The stand-in search site on a free loopback port, for scripts that need one.
# Sourced, not run: start_search_site sets site_pid and site_host;
# stop_search_site stops the site (call it from the script's EXIT trap).
#
# usage: start_search_site PROGRAM OUTPUT_FILE [SITE OPTION...]

start_search_site() {
  local program=$1 output=$2
  shift 2
  "$program" --port 0 "$@" >"$output" 2>&1 &
  site_pid=$!
  site_host=
  for _ in $(seq 100); do
    site_host=$(sed -n 's/^listening on //p' "$output")
    [ -n "$site_host" ] && return 0
    kill -0 "$site_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "${0##*/}: the search site did not start:" >&2
  cat "$output" >&2
  return 1
}

stop_search_site() {
  if [ -n "${site_pid:-}" ]; then
    kill "$site_pid" 2>/dev/null || true
    wait "$site_pid" 2>/dev/null || true
    site_pid=
  fi
}
