#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS seconds (default 60) from
# its committed seed corpus in fuzz/corpus/, and prints per target the
# executions run and whether anything was found. Inputs the fuzzer adds go
# to build/fuzz/corpus/, so the seeds stay as committed and a later run
# goes on from where this one stopped; with `fresh` after SECONDS they go
# to an empty folder instead, so that a short run (make test) replays only
# the seeds and takes the same time however long earlier runs were. An
# input that breaks a target is kept as build/fuzz/findings/<target>-crash-
# <hash> and makes the run end non-zero.
# usage: run-fuzz.sh [SECONDS] [fresh]
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
fresh=${2:-}
build=build/fuzz
targets=("$build"/fuzz_*)
if [[ ! -x ${targets[0]} ]]; then
  echo "no fuzz targets in $build: run make fuzzers first" >&2
  exit 2
fi

mkdir -p "$build/findings"
failed=()
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  work="$build/corpus/$name"
  if [[ $fresh == fresh ]]; then
    work="$build/fresh/$name"
    rm -rf "$work"
  fi
  log="$build/$name.log"
  mkdir -p "$work"
  # One process, a bound per input so that a hang is a finding too, and the
  # seeds read first: a regression among them shows at once.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$work" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if ((status == 0)); then
    printf '%-14s %10s executions (%s/s) in %ss, nothing found\n' "$name" "${runs:-?}" "${speed:-?}" "$seconds"
  else
    failed+=("$name")
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    printf '%-14s FOUND after %s executions: %s (log %s)\n' "$name" "${runs:-?}" "${artifact:-no input kept}" "$log"
    grep -m1 -E '^(broken:|==[0-9]+==ERROR|.*runtime error)' "$log" | sed 's/^/               /'
  fi
done

if ((${#failed[@]})); then
  echo "fuzz targets that found something: ${failed[*]}"
  exit 1
fi
