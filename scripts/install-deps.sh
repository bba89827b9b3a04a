#!/usr/bin/env bash
# Installs the Debian packages that are not installed yet: install-deps.sh NAME... where each NAME is a stage of
# scripts/packages.txt (all its packages) or a package ("name" or "name:arch"). A package of another
# architecture (wine32:i386) adds that architecture to dpkg first. Waits for another package installation to
# finish.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($#)) || { echo "usage: install-deps.sh STAGE|PACKAGE... (stages: scripts/packages.txt)" >&2; exit 2; }

# The packages of one stage of packages.txt; fails when there is no such stage.
stage_packages() {
  awk -v want="[$1]" '
    /^[ \t]*(#|$)/ { next }
    /^\[/ { inside = ($1 == want); found = found || inside; next }
    inside { print $1 }
    END { exit !found }' "$here/packages.txt"
}

wanted=()
for name in "$@"; do
  if packages=$(stage_packages "$name"); then
    mapfile -t -O "${#wanted[@]}" wanted <<<"$packages"
  else
    wanted+=("$name")
  fi
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    [[ " ${missing[*]} " == *" $pkg "* ]] || missing+=("$pkg")
  fi
done
((${#missing[@]})) || exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
for pkg in "${missing[@]}"; do
  [[ $pkg == *:* ]] || continue
  arch=${pkg##*:}
  if [[ $arch != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "Adding the architecture $arch"
    $sudo dpkg --add-architecture "$arch"
  fi
done
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "${missing[@]}" </dev/null
