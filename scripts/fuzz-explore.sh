#!/usr/bin/env bash
# Explores for new findings; CI never runs this (scripts/fuzz.sh is CI's
# fuzzing pass). Builds the libFuzzer targets as scripts/fuzz.sh does, then
# fuzzes each target for MIRVO_FUZZ_SECONDS (default 300) from a fresh random
# seed, as many targets at a time as there are cores, starting from its
# committed inputs (fuzz/corpus/<target>/) and from what earlier explorations
# kept (build-fuzz/explore/<target>/, which grows from one exploration to the
# next). MIRVO_FUZZ_TARGETS="a b" explores only those.
#
# What an exploration finds (a crash, a leak, a hang, an input that outgrows
# the memory limit) is kept in fuzz/findings/<target>/, which git ignores.
# For each finding: mend what it shows, then move it into the committed
# corpus as fuzz/corpus/<target>/finding-<what-it-showed> and commit it with
# the mend; from then on scripts/fuzz.sh replays it on every run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${MIRVO_FUZZ_SECONDS:-300}

source scripts/fuzz-build.sh

run_one() {
  local target=$1
  local kept="$build/explore/$target" findings="fuzz/findings/$target" list
  mkdir -p "$kept" "$findings"
  list=$(committed_inputs "$target" | paste -sd, | tr -d '\n')
  local seeds=()
  if [ -n "$list" ]; then
    seeds=(-seed_inputs="$list")
  fi
  if "$build/bin/$target" "$kept" "${seeds[@]}" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=1 >"$findings/log.txt" 2>&1; then
    echo "explore $target: nothing found in ${seconds} s"
  else
    echo "explore $target: FOUND something (see $findings/log.txt)"; tail -n 40 "$findings/log.txt"; return 1
  fi
}

if run_all; then
  exit 0
fi
echo
echo "Findings (mend each, then commit it as fuzz/corpus/<target>/finding-<what-it-showed>):"
find fuzz/findings -type f ! -name log.txt | LC_ALL=C sort
exit 1
