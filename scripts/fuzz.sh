#!/usr/bin/env bash
# Short fuzzing run of every fuzz target: fuzz.sh SECONDS (per target). Builds build-fuzz with
# clang++, keeps a small corpus per target under build-fuzz/corpus, and fails on the first crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
scripts/install-deps.sh build fuzz

cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_FUZZ=ON -DTAVREL_BENCH=OFF >/dev/null
targets=()
for source in tests/fuzz/*_fuzzer.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

# Starting inputs: the first byte picks the entry point (0 tokens, 1 integer, 2 real, 3 string, 4 prototype).
starting_input() { printf '%b' "$2" >"$1"; }
corpus=$dir/corpus/expression_fuzzer
if [[ ! -d $corpus ]]; then
  mkdir -p "$corpus"
  starting_input "$corpus/tokens" "\x00x := 'It''s' + #13#10 // c\n\$FF 1.5e-3 1..5 a<>b"
  starting_input "$corpus/int" "\x01(i + Twice(3) * 2) div 2 > Tick shl 3 and not 0"
  starting_input "$corpus/real" "\x02Half(1.5e3) / (2 - 1) + ('2.5') * Trunc(2.9)"
  starting_input "$corpus/string" "\x03IntToStr(i) + '%' + Copy(s, Length(Copy(Title, 1, 2)), 3) + Join('a', #65)"
  starting_input "$corpus/prototype" "\x04function Join(A, B: String; N: Integer): Real; Index \$10;"
fi

# Whole programs to start from: the script programs of the engine's tests.
if [[ ! -d $dir/corpus/program_fuzzer ]]; then
  mkdir -p "$dir/corpus/program_fuzzer"
  cp tests/script/programs/*.krv "$dir/corpus/program_fuzzer/"
fi

mkdir -p "$dir/artifacts"
for target in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1 \
    "$dir/$target" -max_total_time="$seconds" -max_len=2048 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/artifacts/$target-" -print_final_stats=0 "$dir/corpus/$target" 2>"$dir/$target.log" ||
    { tail -n 60 "$dir/$target.log"; exit 1; }
  tail -n 2 "$dir/$target.log"
done
