#!/bin/sh
# Runs a command on a display of its own (Xvfb, 1280x800) whose windows openbox manages, as on a
# desktop; both end with the command. The command's exit status is the script's. There is no
# session bus for that display: Qt is told so rather than left to look for one.
set -eu
export DBUS_SESSION_BUS_ADDRESS=disabled:
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  sh -c 'openbox --sm-disable >/dev/null 2>&1 & exec "$@"' with_window_manager "$@"
