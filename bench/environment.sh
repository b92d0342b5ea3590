# Sourced by the bench scripts that start programs on a display. A benchmark brings its own
# environment, as a test entry does: nothing of the desktop session the terminal belongs to
# (its name, platform theme, scale, input method, accessibility or GTK modules) reaches the
# programs it times. `clean_env COMMAND [ARG]...` runs COMMAND with only the search path, the
# home folder, the user's runtime folder and a UTF-8 locale; NAME=value arguments before COMMAND
# add to them, as env's do.
clean_env() {
  env -i PATH="$PATH" HOME="$HOME" LANG=C.UTF-8 ${XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"} "$@"
}
