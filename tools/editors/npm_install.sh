#!/usr/bin/env bash
# Installs the npm packages of a package.json and its lock into a folder of their own, exactly as locked:
# npm_install.sh PACKAGE_FOLDER TARGET_FOLDER. A target that already holds them is left as it is, so a
# second run needs no network. Exit 77 when they cannot be installed (no npm, no registry).
set -euo pipefail
from=$1
to=$2
mkdir -p "$to"
if [[ -d $to/node_modules ]] && cmp -s "$from/package-lock.json" "$to/package-lock.json"; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "SKIP: npm is not installed" >&2
  exit 77
fi
cp "$from/package.json" "$from/package-lock.json" "$to/"
rm -rf "$to/node_modules"
if ! (cd "$to" && npm ci --no-audit --no-fund --loglevel=error >&2); then
  rm -f "$to/package-lock.json"
  echo "SKIP: npm could not install the packages of $from/package.json" >&2
  exit 77
fi
