#!/bin/sh
# Usage: tests/with_window_manager.sh WM COMMAND [ARG]...
# Runs COMMAND on a display of its own (Xvfb, 1280x800) whose windows the window manager WM
# (openbox, fluxbox or icewm) manages, as on a desktop; both end with the command, whose exit
# status is the script's. The command starts once the window manager has taken the screen. There
# is no session bus for that display: Qt is told so rather than left to look for one.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 openbox|fluxbox|icewm COMMAND [ARG]..." >&2
  exit 2
fi
wm=$1
shift
case $wm in
  openbox | fluxbox | icewm) ;;
  *) echo "$0: unknown window manager: $wm (openbox, fluxbox or icewm)" >&2; exit 2 ;;
esac
for program in "$wm" Xvfb xauth mcookie xprop; do
  command -v "$program" >/dev/null ||
    { echo "$0: $program is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done
export DBUS_SESSION_BUS_ADDRESS=disabled:

dir=$(mktemp -d)
server=
manager=
finish() {
  # The display's number is free again once its server has gone. A window manager is not sent
  # SIGTERM: fluxbox can hang in its handler for it. Its display gone, it has nothing left to do.
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || :; wait "$server" 2>/dev/null || :; fi
  if [ -n "$manager" ]; then kill -KILL "$manager" 2>/dev/null || :; wait "$manager" 2>/dev/null || :; fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server takes the first display number that is free and says which one, so displays started
# side by side (ctest runs these entries in parallel) never take the same one. It takes every
# cookie in its file, whatever display the entry names; the client's entry is added once the
# number is known. It must not reset when its last client leaves: the window manager could be
# turned away while the server resets after the first look for it.
cookie=$(mcookie)
XAUTHORITY=$dir/auth
export XAUTHORITY
: >"$XAUTHORITY"
xauth -q add :0 . "$cookie"
mkfifo "$dir/number"
Xvfb -noreset -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -auth "$XAUTHORITY" \
  3>"$dir/number" >"$dir/server.log" 2>&1 &
server=$!
number=
read -r number <"$dir/number" || :
if [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  tail -n 20 "$dir/server.log" >&2
  exit 2
fi
DISPLAY=:$number
export DISPLAY
xauth -q add "$DISPLAY" . "$cookie"

# Each window manager with its defaults and nothing of the user: a home of its own.
mkdir "$dir/home"
case $wm in
  openbox) HOME=$dir/home openbox --sm-disable >"$dir/manager.log" 2>&1 & ;;
  fluxbox) HOME=$dir/home fluxbox >"$dir/manager.log" 2>&1 & ;;
  icewm) HOME=$dir/home icewm >"$dir/manager.log" 2>&1 & ;;
esac
manager=$!
# A window manager that runs says so on the root window.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if ! kill -0 "$manager" 2>/dev/null; then
    echo "$0: $wm ended before it took the screen:" >&2
    tail -n 20 "$dir/manager.log" >&2
    echo "$0: the display's server said:" >&2
    tail -n 20 "$dir/server.log" >&2
    exit 2
  fi
  sleep 0.05
done

status=0
"$@" || status=$?
exit "$status"
