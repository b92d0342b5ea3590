#!/bin/sh
# Usage: tests/with_window_manager.sh [--dpi N] WM COMMAND [ARG]...
# Runs COMMAND on a display of its own (Xvfb, 1280x800 logical pixels) whose windows the window manager WM
# (openbox, fluxbox or icewm) manages, as on a desktop; both end with the command, whose exit
# status is the script's. The command starts once the window manager has taken the screen. There
# is no session bus for that display: Qt is told so rather than left to look for one.
# WM `none` runs no window manager: windows stand where their programs put them, and the keyboard
# follows the pointer (the server's focus is PointerRoot) until a program gives a window of its
# own the keyboard. The command starts once the server takes connections.
# --dpi sets the display's Xft.dpi, as desktops do on a high-DPI screen: 192 gives Qt a device
# pixel ratio of 2, 120 one of 1.25 (the default, 96, one of 1); the screen has as many more
# pixels, as a high-DPI screen does, so windows have the same room.
# Nothing of the desktop the script is started from reaches the window manager: no desktop name,
# theme, scale or input method, no user configuration, and no wallpaper helper. The command is
# given the environment as it is; the test programs drop what a desktop session put there
# themselves (tests/common/test_main.cpp) and fail naming anything of it that came through, and
# the benchmarks start this script with an environment of their own (bench/environment.sh).
set -eu
dpi=
if [ "${1:-}" = --dpi ] && [ $# -ge 2 ]; then
  dpi=$2
  shift 2
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--dpi N] openbox|fluxbox|icewm|none COMMAND [ARG]..." >&2
  exit 2
fi
wm=$1
shift
case $wm in
  openbox | fluxbox | icewm | none) ;;
  *) echo "$0: unknown window manager: $wm (openbox, fluxbox, icewm or none)" >&2; exit 2 ;;
esac
case $dpi in
  '' | *[!0-9]*) [ -z "$dpi" ] || { echo "$0: --dpi takes a whole number: $dpi" >&2; exit 2; } ;;
esac
programs="Xvfb xauth mcookie xprop"
[ "$wm" = none ] || programs="$wm $programs xwininfo xev"
for program in $programs; do
  command -v "$program" >/dev/null ||
    { echo "$0: $program is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset WAYLAND_DISPLAY

dir=$(mktemp -d)
server=
manager=
marker=
finish() {
  if [ -n "$marker" ]; then kill "$marker" 2>/dev/null || :; wait "$marker" 2>/dev/null || :; fi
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

. "$(dirname "$0")/xvfb_display.sh"
start_xvfb "$((1280 * ${dpi:-96} / 96))x$((800 * ${dpi:-96} / 96))"
DISPLAY=$xdisplay
export DISPLAY
if [ -n "$dpi" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
fi

run_command() {
  status=0
  "$@" || status=$?
  exit "$status"
}
[ "$wm" != none ] || run_command "$@"

# Each window manager with its defaults and nothing of the user: a home of its own. fluxbox's
# default style sets a wallpaper through a helper (fbsetbg), which opens a window of its own when
# it cannot: the style's background is left alone, and as fluxbox also calls the helper when
# another workspace is shown, the window manager finds a helper that does nothing.
# The marker: a window of its own, on the screen before the window manager starts.
marker_name=quillet-window-manager-marker
xev -geometry 1x1+0+0 -name "$marker_name" >/dev/null 2>&1 &
marker=$!
until xwininfo -name "$marker_name" 2>/dev/null | grep -q IsViewable; do
  if ! kill -0 "$marker" 2>/dev/null; then
    echo "$0: xev could not show a window on the display." >&2
    exit 2
  fi
  sleep 0.05
done

mkdir -p "$dir/home/.fluxbox" "$dir/bin"
echo "background: none" >"$dir/home/.fluxbox/overlay"
printf '#!/bin/sh\nexit 0\n' >"$dir/bin/fbsetbg"
chmod +x "$dir/bin/fbsetbg"
run_manager() {
  env -i PATH="$dir/bin:$PATH" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" HOME="$dir/home" \
    XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share" \
    XDG_CACHE_HOME="$dir/home/.cache" "$@" >"$dir/manager.log" 2>&1 &
}
case $wm in
  openbox) run_manager openbox --sm-disable ;;
  fluxbox) run_manager fluxbox ;;
  icewm) run_manager icewm ;;
esac
manager=$!
said() {
  echo "$0: $wm said:" >&2
  tail -n 20 "$dir/manager.log" >&2
  echo "$0: the display's server said:" >&2
  tail -n 20 "$dir/server.log" >&2
}
# A window manager has taken the screen once it has framed the windows already on it, which it
# does as it starts handling windows: it sets their WM_STATE. openbox says it runs
# (_NET_SUPPORTING_WM_CHECK) before that, and a window mapped or a question asked in between is
# lost for good; a test's wait for it then runs out. One that neither frames the marker nor ends
# within two minutes, however busy the machine, never will.
since=$(date +%s)
until xprop -name "$marker_name" WM_STATE 2>/dev/null | grep -q "window state"; do
  if ! kill -0 "$manager" 2>/dev/null; then
    echo "$0: $wm ended before it took the screen." >&2
    said
    exit 2
  fi
  if [ $(($(date +%s) - since)) -ge 120 ]; then
    echo "$0: $wm runs but has not taken the screen after two minutes." >&2
    said
    exit 2
  fi
  sleep 0.05
done
kill "$marker" 2>/dev/null || :
wait "$marker" 2>/dev/null || :
marker=

run_command "$@"
