#!/usr/bin/env bash
# The start benchmark: the client from fork to its login window being mapped, against a bare Qt
# Widgets program showing one window of the same size, both under Xvfb. Each is started RUNS
# times (default 7) with an empty HOME and with a HOME the client has used before, alternating
# the programs so a change in the machine's load touches both; the medians and their ratios are
# printed. Usage: bench/start.sh [build-dir] [runs]
set -euo pipefail

BUILD=${1:-build/bench}
RUNS=${2:-7}
if [ -z "${QUILLET_START_XVFB:-}" ]; then
  . "$(dirname "$0")/environment.sh"
  clean_env QUILLET_START_XVFB=1 \
    xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" "$0" "$BUILD" "$RUNS"
  exit
fi

WATCH=$BUILD/bench/start/quillet_start_watch
BARE=$BUILD/bench/start/quillet_bare_window
CLIENT=$BUILD/shell/QuilletClient
for f in "$WATCH" "$BARE" "$CLIENT"; do
  [ -x "$f" ] || { echo "start bench: $f is not built" >&2; exit 1; }
done
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/quillet-start-run-XXXXXX)

USED=$(mktemp -d /tmp/quillet-start-used-XXXXXX)
trap 'rm -rf "$USED" "$XDG_RUNTIME_DIR"' EXIT

. "$(dirname "$0")/medians.sh"

# One start of each first, unmeasured: it fills the page cache and makes the used HOME.
"$WATCH" --fresh-home "$BARE" >/dev/null
HOME=$USED "$WATCH" "$CLIENT" >/dev/null

declare -A times
for ((i = 0; i < RUNS; i++)); do
  times[bare_empty]+="$("$WATCH" --fresh-home "$BARE") "
  times[client_empty]+="$("$WATCH" --fresh-home "$CLIENT") "
  times[bare_used]+="$(HOME=$USED "$WATCH" "$BARE") "
  times[client_used]+="$(HOME=$USED "$WATCH" "$CLIENT") "
done

printf '%-12s %-6s %10s %10s %8s\n' "start" "HOME" "bare_ms" "client_ms" "ratio"
for home in empty used; do
  bare=$(tr ' ' '\n' <<<"${times[bare_$home]}" | grep . | median)
  client=$(tr ' ' '\n' <<<"${times[client_$home]}" | grep . | median)
  ratio=$(ratio "$bare" "$client")
  printf '%-12s %-6s %10s %10s %8s\n' "login_window" "$home" "$bare" "$client" "$ratio"
done
echo "(median of $RUNS runs each, fork to window mapped; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
