#!/usr/bin/env bash
# Starts the client from a build folder. When the configured main service is on loopback and
# nothing listens there, the stand-in service is started first and stopped when the client ends.
set -euo pipefail
build=${1:-build/release}
client="$build/shell/QuilletClient"
standin="$build/tests/standin/quillet-standin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are empty)."
  echo "Start it under a virtual display instead:  xvfb-run -a make run"
  exit 1
fi

# The main service address: config.ini in the data folder, else the built-in default.
data="${XDG_DATA_HOME:-$HOME/.local/share}/quilletData/vivedirov"
url="http://127.0.0.1:8090/qu/"
if [ -f "$data/config.ini" ]; then
  line=$(grep -a -m1 '^URL=' "$data/config.ini" | tr -d '\r' || true)
  [ -n "$line" ] && url=${line#URL=}
fi
hostport=$(echo "$url" | sed -E 's#^[a-z]+://([^/]+).*#\1#')
host=${hostport%%:*}; port=80
case "$hostport" in *:*) port=${hostport##*:} ;; esac

standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ "$host" = "127.0.0.1" ] || [ "$host" = "localhost" ]; then
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    if [ -x "$standin" ]; then
      echo "make run: starting the stand-in service on 127.0.0.1:$port"
      "$standin" --port "$port" &
      standin_pid=$!
      # Wait until it listens (at most 5 s), so the client's first call finds it.
      for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        kill -0 "$standin_pid" 2>/dev/null || { echo "make run: the stand-in service did not start"; standin_pid=""; break; }
        sleep 0.1
      done
    else
      echo "make run: nothing listens on 127.0.0.1:$port and the stand-in service is not built."
    fi
  fi
fi

"$client"
