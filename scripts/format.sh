#!/usr/bin/env bash
# Formats every C++ source of the repository with its .clang-format (`make format`).
# With --check nothing changes: it lists the files clang-format would change and fails (CI).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is missing; run scripts/install-deps.sh" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

if [ "${1:-}" = "--check" ]; then
  # One run over every file; each place it would change is reported as "file:line:col: ...".
  mapfile -t changed < <(clang-format --dry-run "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\.\(cpp\|h\)\):[0-9]*:[0-9]*: .*/\1/p' | sort -u)
  if [ ${#changed[@]} -ne 0 ]; then
    printf 'format: clang-format would change %s\n' "${changed[@]}" >&2
    echo "format: run 'make format' and commit the result" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files formatted as .clang-format says"
else
  clang-format -i "${files[@]}"
fi
