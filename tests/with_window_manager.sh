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
command -v "$wm" >/dev/null || { echo "$0: $wm is not installed (scripts/install-deps.sh)" >&2; exit 2; }
export DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  sh -c '
    wm=$1; shift
    # Each window manager with its defaults and nothing of the user: a home of its own.
    wmhome=$(mktemp -d)
    trap "rm -rf \"\$wmhome\"" EXIT
    case $wm in
      openbox) HOME=$wmhome openbox --sm-disable >/dev/null 2>&1 & ;;
      fluxbox) HOME=$wmhome fluxbox >/dev/null 2>&1 & ;;
      icewm) HOME=$wmhome icewm >/dev/null 2>&1 & ;;
    esac
    # A window manager that runs says so on the root window.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      tries=$((tries + 1))
      if [ $tries -gt 200 ]; then echo "with_window_manager: $wm did not start" >&2; exit 2; fi
      sleep 0.05
    done
    "$@"' with_window_manager "$wm" "$@"
