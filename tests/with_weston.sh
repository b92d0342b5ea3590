#!/bin/sh
# Usage: tests/with_weston.sh COMMAND [ARG]...
# Runs COMMAND as a Wayland client of a compositor of its own: weston, with its X11 backend,
# nested in a display of its own (Xvfb) that it fills, 1280x800. A person's pointer and keys
# reach weston, and through it the command, by way of that X server (XTEST), whose name the
# command finds in QUILLET_WESTON_X_DISPLAY; DISPLAY is not set for it. The command starts once
# weston answers on its socket with a seat that has a pointer and a keyboard, with
# WAYLAND_DISPLAY, a private XDG_RUNTIME_DIR and QT_QPA_PLATFORM=wayland set; weston and the
# display end with it, and its exit status is the script's.
# Nothing of the desktop the script is started from reaches weston: no desktop's Wayland or X
# display, runtime folder, home or configuration. weston runs its desktop shell with no panel,
# no input method, no lock and no start-up fade. The command is given the environment as it is,
# less what would point it at another compositor or change how Qt talks to this one; the test
# programs drop what a desktop session put there themselves (tests/common/test_main.cpp).
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 COMMAND [ARG]..." >&2
  exit 2
fi
for program in Xvfb xauth mcookie weston weston-info; do
  command -v "$program" >/dev/null ||
    { echo "$0: $program is not installed (scripts/install-deps.sh)" >&2; exit 2; }
done
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_WAYLAND_SHELL_INTEGRATION QT_WAYLAND_DECORATION \
  QT_WAYLAND_DISABLE_WINDOWDECORATION QT_WAYLAND_CLIENT_BUFFER_INTEGRATION \
  QT_WAYLAND_FORCE_DPI QT_WAYLAND_RECONNECT

dir=$(mktemp -d)
server=
compositor=
finish() {
  # weston first: its shell's client ends with it. Then the display it drew in.
  if [ -n "$compositor" ]; then kill "$compositor" 2>/dev/null || :; wait "$compositor" 2>/dev/null || :; fi
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || :; wait "$server" 2>/dev/null || :; fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The display, as tests/with_window_manager.sh starts one. weston's window fills it but for a row
# below, from which a person's pointer enters the window: weston follows the pointer from its
# entry on.
. "$(dirname "$0")/xvfb_display.sh"
start_xvfb 1280x801

# weston with a home, runtime folder and configuration of its own. idle-time 0: the screen never
# blanks or locks under a test that waits long on a busy machine.
runtime=$dir/runtime
mkdir -m 0700 "$runtime" "$dir/home"
cat >"$dir/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
panel-position=none
locking=false
startup-animation=none

[input-method]
path=
EOF
env -i PATH="$PATH" DISPLAY="$xdisplay" XAUTHORITY="$XAUTHORITY" HOME="$dir/home" \
  XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$dir/home/.config" \
  XDG_DATA_HOME="$dir/home/.local/share" XDG_CACHE_HOME="$dir/home/.cache" \
  weston --backend=x11-backend.so --use-pixman --width=1280 --height=800 --socket=wayland-0 \
  --config="$dir/weston.ini" >"$dir/compositor.log" 2>&1 &
compositor=$!
said() {
  echo "$0: weston said:" >&2
  tail -n 20 "$dir/compositor.log" >&2
  echo "$0: the display's server said:" >&2
  tail -n 20 "$dir/server.log" >&2
}
# Its socket comes as it starts; a client's first question is answered once it has loaded its
# shell and handles clients. One that neither does so nor ends within two minutes, however busy
# the machine, never will.
since=$(date +%s)
until [ -S "$runtime/wayland-0" ]; do
  if ! kill -0 "$compositor" 2>/dev/null; then
    echo "$0: weston ended before it made its socket." >&2
    said
    exit 2
  fi
  if [ $(($(date +%s) - since)) -ge 120 ]; then
    echo "$0: weston runs but has made no socket after two minutes." >&2
    said
    exit 2
  fi
  sleep 0.05
done
if ! XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-0 weston-info >"$dir/info" 2>&1 ||
  ! grep -q "capabilities: pointer keyboard" "$dir/info" || ! grep -q "'xdg_wm_base'" "$dir/info"; then
  echo "$0: weston does not offer a shell and a seat with a pointer and a keyboard:" >&2
  cat "$dir/info" >&2
  said
  exit 2
fi

status=0
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland \
  QUILLET_WESTON_X_DISPLAY=$xdisplay "$@" || status=$?
exit "$status"
