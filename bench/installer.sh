#!/usr/bin/env bash
# The installer benchmark: the installer program from its start to its window being mapped,
# against a bare Qt window, under each window manager (tests/with_window_manager.sh). The
# installer installs a small stand-in of the client into a folder of its own each run. Each
# program is started RUNS times (default 7) alternately on the same display; the medians and
# their ratio are printed. Usage: bench/installer.sh [build-dir] [runs]
set -euo pipefail

BUILD=${1:-build/bench}
RUNS=${2:-7}
WATCH=$BUILD/bench/start/quillet_start_watch
BARE=$BUILD/bench/start/quillet_bare_window
INSTALLER=$BUILD/launcher/installer/quillet-installer
for f in "$WATCH" "$BARE" "$INSTALLER"; do
  [ -x "$f" ] || { echo "installer bench: $f is not built" >&2; exit 1; }
done
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/quillet-installer-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# The unpacked archive: the installer beside small stand-ins of what it installs.
mkdir "$WORK/stage"
cp "$INSTALLER" "$WORK/stage/"
for f in QuilletClient quillet-xlsreader libquillet_webview.so; do echo "$f" >"$WORK/stage/$f"; done
cp "$HERE/../resources/shell/logo.png" "$WORK/stage/quillet-client.png"

. "$HERE/medians.sh"
. "$HERE/environment.sh"

printf '%-10s %10s %14s %8s\n' "wm" "bare_ms" "installer_ms" "ratio"
for wm in openbox fluxbox icewm; do
  # What the programs print is not the watch's: each is started through a shell that sends it
  # away, then becomes the program.
  read -r bare installer < <(clean_env QT_QPA_PLATFORM=xcb \
    "$HERE/../tests/with_window_manager.sh" "$wm" bash -c '
    quiet=(sh -c "exec \"\$0\" >/dev/null 2>&1")
    b=""; i=""
    for ((n = 0; n < $4; n++)); do
      b+="$("$1" "${quiet[@]}" "$2") "
      i+="$(XDG_DATA_HOME=$(mktemp -d "$5/data-XXXXXX") "$1" "${quiet[@]}" "$3") "
    done
    echo "$b|$i"' installer "$WATCH" "$BARE" "$WORK/stage/quillet-installer" "$RUNS" "$WORK" \
    2>/dev/null |
    medians_of_sides)
  ratio=$(ratio "$bare" "$installer")
  printf '%-10s %10s %14s %8s\n' "$wm" "$bare" "$installer" "$ratio"
done
echo "(median of $RUNS runs each, start to window mapped; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
