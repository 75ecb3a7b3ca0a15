#!/usr/bin/env bash
# The fuzzing pass of scripts/test.sh, and so of CI. Builds the libFuzzer
# targets with clang, ASan and UBSan, then for each target:
#   1. replays its committed inputs, fuzz/corpus/<target>/: the seeds and the
#      findings mended so far (finding-* files), each once;
#   2. fuzzes a fixed number of runs (MIRVO_FUZZ_RUNS) from a fixed seed,
#      starting from those inputs alone, in a fresh folder.
# The same commit fuzzes the same inputs wherever it runs: a failure here is
# one every run of that commit meets, never a chance find of one run.
# Looking for new findings is scripts/fuzz-explore.sh's, which CI never runs.
#
# A crash, a leak or a hang fails the run; the input that caused it is kept
# in build-fuzz/findings/<target>/. MIRVO_FUZZ_TARGETS="a b" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."

# Sized so that all targets together take under three minutes on two cores
# (taskset -c 0,1 bash scripts/fuzz.sh, the build not counted).
runs=${MIRVO_FUZZ_RUNS:-50000}
seed=1

source scripts/fuzz-build.sh

# Without address randomisation: some paths of the targets follow where the
# allocator put things (hash order of pointers), which would change the
# inputs each run makes from the same seed.
fixed_addresses=()
if setarch -R true 2>/dev/null; then
  fixed_addresses=(setarch -R)
else
  echo "fuzz: setarch -R is refused here; runs may differ from one machine to the next"
fi

run_one() {
  local target=$1 started=$SECONDS
  local work="$build/corpus/$target" findings="$build/findings/$target"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  local list="$findings/committed.txt" inputs=()
  committed_inputs "$target" >"$list"
  mapfile -t inputs <"$list"
  local options=(-timeout=5 -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=0)

  if [ ${#inputs[@]} -gt 0 ] \
     && ! "${fixed_addresses[@]}" "$build/bin/$target" "${options[@]}" "${inputs[@]}" >"$findings/replay.txt" 2>&1; then
    echo "fuzz $target: FAILED replaying its committed inputs (see $findings/replay.txt)"
    tail -n 40 "$findings/replay.txt"; return 1
  fi
  # The seed inputs are named in a fixed order (a folder's listing order
  # differs between file systems), the work folder starts empty and is
  # never reloaded, and the run ends after its runs, not after a time (only
  # an input that hangs for -timeout seconds stops it early, as a failure).
  local seeds=()
  if [ ${#inputs[@]} -gt 0 ]; then
    paste -sd, "$list" | tr -d '\n' >"$findings/seeds.txt" # a line end would end the last name
    seeds=(-seed_inputs=@"$findings/seeds.txt")
  fi
  if "${fixed_addresses[@]}" "$build/bin/$target" "$work" "${seeds[@]}" -seed="$seed" -runs="$runs" -reload=0 "${options[@]}" \
       >"$findings/log.txt" 2>&1; then
    echo "fuzz $target: ok ($((SECONDS - started)) s)"
  else
    echo "fuzz $target: FAILED with -seed=$seed -runs=$runs (see $findings/log.txt)"; tail -n 40 "$findings/log.txt"; return 1
  fi
}

run_all
