#!/usr/bin/env bash
# Checks the layout of every C++ file (.clang-format) and the names and the fault-finding checks of
# .clang-tidy, over the build folder's compilation database: lint.sh [BUILD_DIR] (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# clang-tidy reads the files the build compiles; headers are checked through them.
mapfile -t units < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
root = os.getcwd() + "/"
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and "/_deps/" not in path:
        print(path[len(root):])
PY
)
echo "== clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" | sort -u | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2>/dev/null
