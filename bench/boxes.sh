#!/usr/bin/env bash
# The box benchmark: a framed message box from the click to its map, the client's against a bare
# Qt QMessageBox, under each window manager (tests/with_window_manager.sh). Each program is run
# RUNS times (default 5) alternately, 15 boxes a run; the medians of the runs' medians and their
# ratio are printed. Usage: bench/boxes.sh [build-dir] [runs]
set -euo pipefail

BUILD=${1:-build/bench}
RUNS=${2:-5}
BENCH=$BUILD/bench/quillet_box_bench
[ -x "$BENCH" ] || { echo "box bench: $BENCH is not built" >&2; exit 1; }
HERE=$(cd "$(dirname "$0")" && pwd)

. "$HERE/medians.sh"
. "$HERE/environment.sh"

printf '%-10s %10s %10s %8s\n' "wm" "bare_ms" "client_ms" "ratio"
for wm in openbox fluxbox icewm; do
  # One run inside one display: the programs alternate on the same window manager.
  read -r bare client < <(clean_env QT_QPA_PLATFORM=xcb \
    "$HERE/../tests/with_window_manager.sh" "$wm" bash -c '
    b=""; c=""
    for ((i = 0; i < $2; i++)); do
      b+="$("$1" bare) "; c+="$("$1" client) "
    done
    echo "$b|$c"' boxes "$BENCH" "$RUNS" 2>/dev/null |
    medians_of_sides)
  ratio=$(ratio "$bare" "$client")
  printf '%-10s %10s %10s %8s\n' "$wm" "$bare" "$client" "$ratio"
done
echo "(median of $RUNS runs of 15 boxes each, click to box mapped; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
