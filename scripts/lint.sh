#!/usr/bin/env bash
# Checks the layout of every C++ file (.clang-format) and the names and the fault-finding checks of
# .clang-tidy, over the build folder's compilation database and, for the Windows sources, over that of a
# mingw-w64 configuration in BUILD_DIR/mingw-lint: lint.sh [BUILD_DIR] (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/install-deps.sh lint

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# The C++ files of ours that a compilation database compiles, without those of a second one; headers are
# checked through them.
units() {
  python3 - "$@" <<'PY'
import json, os, sys
root = os.getcwd() + "/"
def files(database):
    out = set()
    for entry in json.load(open(database)):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path.startswith(root) and "/_deps/" not in path and path.endswith(".cpp"):
            out.add(path[len(root):])
    return out
wanted = files(sys.argv[1]) - (files(sys.argv[2]) if len(sys.argv) > 2 else set())
print("\n".join(sorted(wanted)))
PY
}

mapfile -t linux_units < <(units "$build/compile_commands.json")
echo "== clang-tidy: ${#linux_units[@]} files"
printf '%s\n' "${linux_units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet 2>/dev/null

# The Windows sources: configured, not built, for their compilation database. clang reads them as the
# mingw-w64 target, with the C++ library of Debian's mingw-w64 compiler, whose folder clang does not find.
mingw=$build/mingw-lint
cmake -S . -B "$mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-x86_64.cmake" \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t windows_units < <(units "$mingw/compile_commands.json" "$build/compile_commands.json")
mingw_args=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++)
while read -r folder; do
  mingw_args+=(--extra-arg=-isystem"$folder")
done < <(x86_64-w64-mingw32-g++-posix -x c++ -E -v /dev/null 2>&1 | sed -n 's|^ \(/.*/include/c++[^ ]*\)$|\1|p')
echo "== clang-tidy (Windows): ${#windows_units[@]} files"
printf '%s\n' "${windows_units[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$mingw" --quiet "${mingw_args[@]}" 2>/dev/null
