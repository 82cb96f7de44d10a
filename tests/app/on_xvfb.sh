#!/usr/bin/env bash
# on_xvfb.sh WIDTHxHEIGHT COMMAND...: runs COMMAND on an Xvfb screen of that
# size of its own. The server picks a free display itself (-displayfd), so
# runs from other builds or checkouts at the same time cannot take the same one.
set -euo pipefail
size=$1
shift
dir=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 number <"$dir/display"; then
  echo "on_xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
