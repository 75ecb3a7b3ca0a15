#!/usr/bin/env bash
# Installs what Mirvo needs, builds it, and runs every test: the unit tests
# through ctest, then the fuzzing pass (scripts/fuzz.sh: each target's
# committed inputs, then a fixed number of runs from a fixed seed), whose
# build runs beside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# CI never starts a debugger: without debug information every unit compiles
# about a quarter faster and the ninety test programs link several times
# faster, at the same optimisation as a local build.
flags=()
if [ "${CI:-}" = "true" ]; then
  flags+=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
  # Nor does it time the benchmarks: it checks that they build.
  flags+=(-DMIRVO_BENCHMARKS_BUILD_CHECK=ON)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_BUILD_TESTS=ON -DMIRVO_BUILD_BENCHMARKS=ON "${flags[@]}"
cmake --build build --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
# One locale for every test, whatever the machine's: a list-valued test
# property cannot carry a second variable through test discovery.
export LC_ALL=C.UTF-8
# The tests leave about a third of the processor idle (they wait on event
# loops, servers and child processes), so the fuzz targets' sanitized build
# runs beside them at the lowest priority and takes only what they leave.
fuzz_build=""
if [ "${MIRVO_SKIP_FUZZ:-0}" != "1" ]; then
  setsid -w nice -n 19 bash -c 'source scripts/fuzz-build.sh' >build/fuzz-build.log 2>&1 &
  fuzz_build=$!
  # A failing test ends this script: the build's whole process group goes too.
  trap '[ -n "$fuzz_build" ] && kill -- "-$fuzz_build" 2>/dev/null; true' EXIT
fi

ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

if [ -n "$fuzz_build" ]; then
  # A failed build shows its errors in the fuzzing pass, which builds again.
  wait "$fuzz_build" || echo "fuzz: the build beside the tests failed (build/fuzz-build.log); building again"
  fuzz_build=""
  bash scripts/fuzz.sh
fi
