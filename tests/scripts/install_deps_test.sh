#!/usr/bin/env bash
# scripts/install-deps.sh as root, as a user with sudo and as one without, on a machine where a
# package is missing and on one where none is: what it prints, and what it runs. The system's
# tools are stood in for by scripts that record their calls; nothing is installed.
# Usage: install_deps_test.sh SOURCE_DIR
set -uo pipefail

script="$1/scripts/install-deps.sh"
bash=$(command -v bash)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stub NAME BODY: a tool on the test's PATH that logs its arguments, then runs BODY.
stub() {
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n%s\n' "$1" "$work" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

passed=0 failed=0
# check WHAT EXPECTED ACTUAL
check() {
  if [ "$2" == "$3" ]; then return 0; fi
  printf '  %s:\n    expected: %q\n    got:      %q\n' "$1" "$2" "$3"
  return 1
}

# case NAME UID HAS_SUDO ALL_INSTALLED EXPECTED_CODE EXPECTED_STDOUT EXPECTED_STDERR EXPECTED_CALLS
case_() {
  local name=$1 uid=$2 sudo=$3 installed=$4
  rm -rf "$work/bin" "$work/calls"
  mkdir -p "$work/bin"
  : >"$work/calls"
  ln -s "$(command -v grep)" "$work/bin/grep"
  stub id "echo $uid"
  # Every package is installed but "sl", which the script is asked for.
  stub dpkg-query 'for last; do :; done; [ "$last" = sl ] || printf "install ok installed"'
  local extra=(sl)
  [ "$installed" = yes ] && extra=()
  stub apt-get ""
  [ "$sudo" = yes ] && stub sudo 'exec "$@"'
  local out err code
  out=$(PATH="$work/bin" "$bash" "$script" "${extra[@]}" 2>"$work/err")
  code=$?
  err=$(cat "$work/err")
  # Only the calls that change the machine: the looks at packages and the user are the stubs'.
  local calls
  calls=$(grep -E '^(sudo|apt-get) ' "$work/calls")
  local ok=0
  check "exit code" "$5" "$code" || ok=1
  check "stdout" "$6" "$out" || ok=1
  check "stderr" "$7" "$err" || ok=1
  check "what ran" "$8" "$calls" || ok=1
  if [ $ok -eq 0 ]; then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    failed=$((failed + 1))
  fi
}

install="apt-get install -y -qq --no-install-recommends sl"

case_ "a user without sudo is told only that root or sudo is needed" 1000 no no \
  1 "" "install-deps: need root or sudo to install: sl" ""
case_ "a user with sudo installs through it" 1000 yes no \
  0 "install-deps: installing sl" "" "sudo apt-get update -qq
apt-get update -qq
sudo $install
$install"
case_ "root installs directly" 0 no no \
  0 "install-deps: installing sl" "" "apt-get update -qq
$install"
case_ "nothing missing: nothing said, nothing run" 1000 no yes 0 "" "" ""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
