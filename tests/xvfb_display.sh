# Sourced by the scripts that run a command on a display of their own (with_window_manager.sh,
# with_weston.sh); they set `dir` (a private folder, removed at the end) and `server=` first, and
# kill "$server" as they end.
# start_xvfb WIDTHxHEIGHT starts Xvfb on the first display number that is free, which the server
# says, so displays started side by side (ctest runs entries in parallel) never take the same one.
# It takes every cookie in its file, whatever display the entry names; the client's entry is
# added once the number is known. It must not reset when its last client leaves: a window manager
# could be turned away while the server resets after the first look for it. Sets `server` (its
# process), `xdisplay` (":N") and exports XAUTHORITY; exits 2, with what the server said, when it
# did not start.
start_xvfb() {
  cookie=$(mcookie)
  XAUTHORITY=$dir/auth
  export XAUTHORITY
  : >"$XAUTHORITY"
  xauth -q add :0 . "$cookie"
  mkfifo "$dir/number"
  Xvfb -noreset -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -auth "$XAUTHORITY" \
    3>"$dir/number" >"$dir/server.log" 2>&1 &
  server=$!
  number=
  read -r number <"$dir/number" || :
  if [ -z "$number" ]; then
    echo "$0: Xvfb did not start:" >&2
    tail -n 20 "$dir/server.log" >&2
    exit 2
  fi
  xdisplay=:$number
  xauth -q add "$xdisplay" . "$cookie"
}
