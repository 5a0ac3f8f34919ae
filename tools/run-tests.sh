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
suite "typecheck" npx tsc --noEmit -p tsconfig.json
suite "front-end units (vitest)" npx vitest run --project unit
suite "browser (vitest + chromium)" npx vitest run --project browser
suite "whole app (vitest + xvfb)" npx vitest run --project app

if ((${#failed[@]})); then
  echo "FAILED suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
