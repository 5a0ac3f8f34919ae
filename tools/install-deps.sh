#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet:
# the Debian packages of tools/apt-packages.txt, then the npm packages.
# With the argument `build`, only what building, installing and packaging
# need: the list is read up to its "# Tests only" line.
set -euo pipefail
cd "$(dirname "$0")/.."

scope=${1:-all}
if [[ "$scope" != all && "$scope" != build ]]; then
  echo "usage: install-deps.sh [build]" >&2
  exit 2
fi

missing=()
while read -r pkg; do
  [[ "$scope" == build && "$pkg" == "# Tests only"* ]] && break
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  # node and npm may come from elsewhere on a developer machine; accept them.
  if [[ "$pkg" == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ "$pkg" == npm ]] && command -v npm >/dev/null; then continue; fi
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < tools/apt-packages.txt

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
