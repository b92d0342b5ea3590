#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build/fuzz), then fuzzes every target for a
# while. The test build replays the committed regression corpora (ctest's fuzz_replay_*).
#
#   scripts/fuzz.sh [SECONDS]   fuzz each target SECONDS (default 60), FUZZ_JOBS targets at a time
#                               (default 1), seeded from tests/fixtures and fuzz/corpus/<target>
#
# libFuzzer replays a target's whole corpus before it heeds -max_total_time, and counts the replay
# in it: a target takes longer than SECONDS where the replay does, and then tries no new input.
# The line per target gives the seconds it really took, and says so where nothing new was tried.
#
# fuzz/corpus/<target>/ holds the inputs of crashes once found (named for what they were) and a
# small coverage set (hash names; refresh with -merge=1 -max_len=2048 from a long run's work
# folder). FUZZ_TARGETS="card_xml ini_file" picks targets. New inputs collect in
# build/fuzz/work/<target>, crashes in build/fuzz/crashes/; copy a crash into
# fuzz/corpus/<target>/ once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=build/fuzz
ALL_TARGETS="reply_walk card_xml card_normalizer card_file ini_file base64_codepage set_cookie reply_path
  xls_reader_output reply_framing"
TARGETS=${FUZZ_TARGETS:-$ALL_TARGETS}
GEN=$(command -v ninja >/dev/null 2>&1 && echo "-G Ninja" || true)

# -O1 and line tables only, as fuzzing builds usually are: quick to build, traces with lines.
CC=clang CXX=clang++ cmake -S . -B "$BUILD" $GEN -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DQUILLET_TESTS=OFF -DQUILLET_FUZZ=ON \
  >/dev/null
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target fuzz_targets

export QT_QPA_PLATFORM=offscreen
# A smaller quarantine: the default one makes most allocations touch fresh pages, which costs
# several times the targets' own work.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32:malloc_context_size=10
# Quoted for the sanitizers, which split options at spaces and colons.
export LSAN_OPTIONS="suppressions=\"$PWD/tests/lsan.supp\":print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The dictionary of each target.
dictionary() {
  case $1 in
    reply_walk | base64_codepage) echo fuzz/dict/json.dict ;;
    card_xml | card_normalizer | card_file) echo fuzz/dict/card_xml.dict ;;
    ini_file) echo fuzz/dict/ini.dict ;;
    set_cookie | reply_path) echo fuzz/dict/http.dict ;;
    xls_reader_output) echo fuzz/dict/xls_frames.dict ;;
    reply_framing) echo fuzz/dict/header_lines.dict ;;
  esac
}

# Files of tests/fixtures (and the shipped defaults) that seed each target.
seeds() {
  case $1 in
    reply_walk) ls tests/fixtures/replies/*.json tests/fixtures/standin/*.json ;;
    card_xml) ls tests/fixtures/cards/*.xml ;;
    card_normalizer) ls tests/fixtures/cards/compact*.xml ;;
    card_file) ls tests/fixtures/cards/*.QUC ;;
    ini_file) ls tests/fixtures/config/*.ini resources/defaults/config.ini ;;
    base64_codepage) ls tests/fixtures/replies/*.json tests/fixtures/config/*.ini ;;
    set_cookie) ls tests/fixtures/replies/*.cookies ;;
    reply_path) ls tests/fixtures/replies/*.http ;;
  esac 2>/dev/null || true
}

SECONDS_EACH=${1:-60}
JOBS_AT_ONCE=${FUZZ_JOBS:-1}
mkdir -p "$BUILD/logs" "$BUILD/crashes"

# Microseconds since the epoch (EPOCHREALTIME's decimal point is the locale's).
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

run_one() {
  local t=$1 work=$BUILD/work/$1 seed=$BUILD/seeds/$1 start status=0
  mkdir -p "$work" "$seed" "fuzz/corpus/$t"
  for f in $(seeds "$t"); do cp "$f" "$seed/"; done
  rm -f "$BUILD/logs/$t.seconds"
  start=$(now_us)
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -max_len=16384 \
    -timeout=30 -rss_limit_mb=4096 -dict="$(dictionary "$t")" -artifact_prefix="$BUILD/crashes/$t-" \
    "$work" "fuzz/corpus/$t" "$seed" >"$BUILD/logs/$t.log" 2>&1 || status=$?
  echo $((($(now_us) - start + 500000) / 1000000)) >"$BUILD/logs/$t.seconds"
  return $status
}

status=0
pids=()
names=()
for t in $TARGETS; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS_AT_ONCE" ]; do sleep 1; done
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then result="no finding"; else result="FINDING"; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log" | tail -n 1)
  # The executions once the corpus was replayed ("#603<tab>INITED ...").
  replayed=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED .*/\1/p' "$BUILD/logs/$t.log" | tail -n 1)
  took=$(cat "$BUILD/logs/$t.seconds" 2>/dev/null || echo "?")
  echo "fuzz: $t: ${runs:-?} executions in $took s, $result (log: $BUILD/logs/$t.log)"
  if [ -n "$replayed" ] && [ "$replayed" = "$runs" ]; then
    echo "fuzz: $t: no new input was tried: replaying the corpus took all of the $SECONDS_EACH s asked for"
  fi
done
exit $status
