#!/usr/bin/env bash
# Installs what Mirvo needs, builds it, and runs every test: the unit tests
# through ctest, then the fuzzing pass (scripts/fuzz.sh: each target's
# committed inputs, then a fixed number of runs from a fixed seed).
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
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_BUILD_TESTS=ON -DMIRVO_BUILD_BENCHMARKS=ON "${flags[@]}"
cmake --build build --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
# One locale for every test, whatever the machine's: a list-valued test
# property cannot carry a second variable through test discovery.
export LC_ALL=C.UTF-8
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

if [ "${MIRVO_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh
fi
