#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the client's and the launcher's sources (`make tidy`), with
# the compile commands of the test configuration. Takes minutes; not part of CI.
# Files to look at may be given as arguments; by default every source of those folders.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh clang-tidy
# The Makefile's choice, also when run by hand: a build/test made here must suit `make test`.
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then export CMAKE_GENERATOR=Ninja; fi
if [ ! -f build/test/compile_commands.json ]; then
  cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_SANITIZE=ON >/dev/null
fi
# The generated sources (resources, moc) must exist for the includes to resolve.
cmake --build build/test -j "${JOBS:-$(nproc)}" --target quillet_shell >/dev/null
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- {platform,core,card,api,shell,cardmgmt,community,launcher}/'*.cpp')
fi
run-clang-tidy -p build/test -j "${JOBS:-$(nproc)}" -quiet "${files[@]}"
