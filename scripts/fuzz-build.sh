# Sourced by scripts/fuzz.sh and scripts/fuzz-explore.sh from the top of the
# checkout: builds the libFuzzer targets with clang, ASan and UBSan into
# build-fuzz/, and sets `build` (that folder), `targets` (every target of
# fuzz/CMakeLists.txt, or those named in MIRVO_FUZZ_TARGETS) and the
# environment the targets run in.

build=build-fuzz
# SQLite is built without sanitizers either way: the main build's copy serves.
sqlite=()
[ -f build/libmirvo_sqlite.a ] && sqlite=(-DMIRVO_SQLITE_PREBUILT="$PWD/build/libmirvo_sqlite.a")
# -O1 with line tables only: cheap to compile, still readable stack traces.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DMIRVO_BUILD_FUZZERS=ON -DMIRVO_BUILD_TESTS=OFF -DMIRVO_BUILD_BENCHMARKS=OFF "${sqlite[@]}" >/dev/null
targets=$(sed -n 's/^mirvo_add_fuzzer(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
if [ -n "${MIRVO_FUZZ_TARGETS:-}" ]; then
  for wanted in $MIRVO_FUZZ_TARGETS; do
    grep -qx "$wanted" <<<"$targets" || { echo "fuzz: no target $wanted in fuzz/CMakeLists.txt" >&2; exit 2; }
  done
  targets=$MIRVO_FUZZ_TARGETS
fi
cmake --build "$build" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One locale, time zone and hash order for every run, whatever the machine's:
# Qt otherwise seeds its hashes anew in each process.
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC QT_HASH_SEED=0

# Each target's committed inputs, one path a line in a fixed order: its seeds
# and the findings mended so far (fuzz/corpus/<target>/, finding-* files).
committed_inputs() {
  [ -d "fuzz/corpus/$1" ] || return 0
  # libFuzzer takes the seeds as one comma-separated list.
  if find "fuzz/corpus/$1" -type f -name '*,*' | grep -q .; then
    echo "fuzz: a name in fuzz/corpus/$1/ holds a comma; rename it" >&2
    return 2
  fi
  find "fuzz/corpus/$1" -type f | LC_ALL=C sort
}

# Runs `run_one TARGET` for every target, as many at a time as there are
# cores, and answers whether all of them passed.
run_all() {
  local failed=0 passed=0 pids=() target pid
  local parallel
  parallel=$(nproc)
  for target in $targets; do
    run_one "$target" & pids+=($!)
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
}
