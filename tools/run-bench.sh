#!/usr/bin/env bash
# Runs every benchmark in bench/ and prints its figures. Not part of the tests.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
for bench in bench/*-bench.mjs; do
  echo "=== $bench"
  node "$bench" || status=1
done
exit $status
