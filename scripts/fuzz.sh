#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan, and runs each for a
# short while from its seed corpus. A crash, a leak or a hang fails the run;
# the input that caused it is kept in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${MIRVO_FUZZ_SECONDS:-20}
build=build-fuzz
# -O1 with line tables only: cheap to compile, still readable stack traces.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DMIRVO_BUILD_FUZZERS=ON -DMIRVO_BUILD_TESTS=OFF -DMIRVO_BUILD_BENCHMARKS=OFF >/dev/null
targets=$(sed -n 's/^mirvo_add_fuzzer(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
cmake --build "$build" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

run_one() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  [ -d "fuzz/corpus/$target" ] && cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  if "$build/bin/$target" "$corpus" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=0 >"$findings/log.txt" 2>&1; then
    echo "fuzz $target: ok"
  else
    echo "fuzz $target: FAILED (see $findings/log.txt)"; tail -n 40 "$findings/log.txt"; return 1
  fi
}

failed=0 passed=0 pids=() names=()
parallel=$(nproc)
for target in $targets; do
  run_one "$target" & pids+=($!); names+=("$target")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    if wait "${pids[0]}"; then passed=$((passed+1)); else failed=$((failed+1)); fi
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  if wait "$pid"; then passed=$((passed+1)); else failed=$((failed+1)); fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
