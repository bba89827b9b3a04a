#!/usr/bin/env bash
# Installs the Debian packages that are not installed yet: the ones named as arguments, or without
# arguments those of scripts/packages.txt. Waits for another package installation to finish.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if (($#)); then
  wanted=("$@")
else
  mapfile -t wanted < <(grep -v '^\s*\(#\|$\)' "$here/packages.txt")
fi
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "${missing[@]}" </dev/null
fi
