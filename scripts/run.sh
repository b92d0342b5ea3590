#!/usr/bin/env bash
# Starts the client from a build folder. When the configured main service is on loopback and
# nothing listens there, the stand-in service is started first and stopped when the client ends.
# Usage: scripts/run.sh [build-dir]; scripts/run.sh --check-display only says whether there is a
# display to start it on (make run asks before it builds anything).
set -euo pipefail

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are empty)."
  echo "The client is a desktop program: run make run from a terminal of a desktop session."
  echo "To check only that it starts, on a virtual screen nobody sees:  xvfb-run -a make run"
  exit 1
fi
[ "${1:-}" = --check-display ] && exit 0

build=${1:-build/release}
client="$build/shell/QuilletClient"
standin="$build/tests/standin/quillet-standin"

# The service addresses: config.ini in the data folder, else the default file's values (the
# client writes that file on its first start).
data="${XDG_DATA_HOME:-$HOME/.local/share}/quilletData/vivedirov"
url="http://127.0.0.1:8090/qu/"
exurl="http://127.0.0.1/zhanhui/manage/"
if [ -f "$data/config.ini" ]; then
  line=$(grep -a -m1 '^URL=' "$data/config.ini" | tr -d '\r' || true)
  [ -n "$line" ] && url=${line#URL=}
  line=$(grep -a -m1 '^URLZHANHUI=' "$data/config.ini" | tr -d '\r' || true)
  [ -n "$line" ] && exurl=${line#URLZHANHUI=}
fi
# host_of URL / port_of URL
host_of() { local hp; hp=$(echo "$1" | sed -E 's#^[a-z]+://([^/]+).*#\1#'); echo "${hp%%:*}"; }
port_of() {
  local hp; hp=$(echo "$1" | sed -E 's#^[a-z]+://([^/]+).*#\1#')
  case "$hp" in *:*) echo "${hp##*:}" ;; *) case "$1" in https:*) echo 443 ;; *) echo 80 ;; esac ;; esac
}
host=$(host_of "$url"); port=$(port_of "$url")
exhost=$(host_of "$exurl"); export_port=$(port_of "$exurl")

standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ "$host" = "127.0.0.1" ] || [ "$host" = "localhost" ]; then
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    if [ -x "$standin" ]; then
      echo "make run: starting the stand-in service on 127.0.0.1:$port"
      args=(--port "$port")
      # Serve the exhibition service where the configuration looks for it, when that port is free
      # and may be bound (ports below 1024 need root); else the stand-in takes the main port + 1.
      # Nothing a user reaches needs it (the exhibition pages are hidden), so nothing is said.
      if { [ "$exhost" = "127.0.0.1" ] || [ "$exhost" = "localhost" ]; } && [ "$export_port" != "$port" ] &&
         { [ "$export_port" -ge 1024 ] || [ "$(id -u)" -eq 0 ]; } &&
         ! (exec 3<>"/dev/tcp/127.0.0.1/$export_port") 2>/dev/null; then
        args+=(--exhibition-port "$export_port")
      fi
      "$standin" "${args[@]}" &
      standin_pid=$!
      # Wait until it listens, so the client's first call finds it (a minute at most, for a busy
      # machine; it listens at once when quiet).
      for _ in $(seq 600); do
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
