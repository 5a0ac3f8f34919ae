#!/usr/bin/env bash
# Runs every test suite, even after one fails, and ends non-zero if any did.
set -uo pipefail
cd "$(dirname "$0")/.."

export NO_COLOR=1
failed=()
suite() {
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}

suite "native (ctest)" ctest --test-dir build/native --output-on-failure --no-tests=error -j2
# The same native tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (make asan): any report ends the test with it, which fails it.
suite "native, sanitized (ctest)" env ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build/asan --output-on-failure --no-tests=error -j2
# Each fuzz target a few seconds from its seeds, which hold every input that
# once broke one: a regression shows in every run.
suite "fuzz targets (libFuzzer)" tools/run-fuzz.sh 5 fresh
suite "typecheck" npx tsc --noEmit -p tsconfig.json
# No import cycles in web/ and the layers kept (.dependency-cruiser.cjs): each
# broken rule on a line of its own, then a count.
suite "import rules (dependency-cruiser)" npx depcruise --config .dependency-cruiser.cjs --output-type err web
suite "front-end units (vitest)" npx vitest run --project unit
suite "browser (vitest + chromium)" npx vitest run --project browser
suite "whole app (vitest + xvfb)" npx vitest run --project app

if ((${#failed[@]})); then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
