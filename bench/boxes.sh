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
export QT_QPA_PLATFORM=xcb
HERE=$(cd "$(dirname "$0")" && pwd)

median() { sort -n | awk '{v[NR]=$1} END {m=int((NR+1)/2); if (NR%2) print v[m]; else printf "%.1f\n", (v[m]+v[m+1])/2}'; }

printf '%-10s %10s %10s %8s\n' "wm" "bare_ms" "client_ms" "ratio"
for wm in openbox fluxbox icewm; do
  # One run inside one display: the programs alternate on the same window manager.
  read -r bare client < <("$HERE/../tests/with_window_manager.sh" "$wm" bash -c '
    b=""; c=""
    for ((i = 0; i < $2; i++)); do
      b+="$("$1" bare) "; c+="$("$1" client) "
    done
    echo "$b|$c"' boxes "$BENCH" "$RUNS" 2>/dev/null |
    awk -F'|' '{print $1; print $2}' |
    while read -r line; do tr ' ' '\n' <<<"$line" | grep . | median; done | paste -sd' ')
  ratio=$(awk -v c="$client" -v b="$bare" 'BEGIN {printf "%.2f", c / b}')
  printf '%-10s %10s %10s %8s\n' "$wm" "$bare" "$client" "$ratio"
done
echo "(median of $RUNS runs of 15 boxes each, click to box mapped; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
