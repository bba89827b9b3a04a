#!/usr/bin/env bash
# Packs the Visual Studio Code extension of editors/vscode into a .vsix with vsce, which npm installs once
# into a folder of the build (tools/editors/vsce holds its pinned version; it is no part of the programs).
# Usage: vscode-extension.sh OUT.vsix [NPM_FOLDER] (default build/editors-vsce). Exit 77 when vsce
# cannot be had (no npm, no registry); the packages then carry the extension's folder only.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
npm_folder=$(realpath -m "${2:-build/editors-vsce}")
tools/editors/npm_install.sh tools/editors/vsce "$npm_folder"
# vsce works in the folder it packs; a copy keeps the source free of what it leaves there.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r editors/vscode/. "$copy/"
mkdir -p "$(dirname "$out")"
(cd "$copy" && "$npm_folder/node_modules/.bin/vsce" package --skip-license --allow-missing-repository \
  --no-dependencies --out "$out" </dev/null >&2)
echo "$out"
