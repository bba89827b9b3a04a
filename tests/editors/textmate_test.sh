#!/usr/bin/env bash
# Installs vscode-textmate and vscode-oniguruma into NPM_FOLDER (once) and runs textmate_test.js.
# Usage: textmate_test.sh SOURCE_DIR NPM_FOLDER. Exit 77 (skipped) when Node.js or the packages cannot be had.
set -euo pipefail
source_dir=$1
npm_folder=$2
if ! command -v node >/dev/null; then
  echo "SKIP: Node.js is not installed"
  exit 77
fi
"$source_dir/tools/editors/npm_install.sh" "$source_dir/tests/editors/npm" "$npm_folder"
exec node "$source_dir/tests/editors/textmate_test.js" "$source_dir" "$npm_folder/node_modules"
