#!/bin/sh
# Builds the measured-data libFuzzer target (CSV text -> data grid -> fit -> curve and
# fit report) outside the CMake build and runs it.
#   tests/fuzz/run_fuzz_measured.sh [seconds] [extra libFuzzer options...]
# Corpus: build-fuzz/corpus_measured (seeded from tests/data/*.csv, each behind the
# options byte); crashes land in build-fuzz/.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
out=$root/build-fuzz
corpus=$out/corpus_measured
mkdir -p "$corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src/core" "$root/tests/fuzz/fuzz_measured.cpp" \
    "$root"/src/core/util/*.cpp "$root"/src/core/io/*.cpp "$root"/src/core/fit/*.cpp \
    "$root"/src/core/model/*.cpp "$root/src/core/flow/CharacteristicPage.cpp" \
    -o "$out/fuzz_measured"
for file in "$root"/tests/data/*.csv; do
    name=$(basename "$file" .csv)
    for options in 0 1 2 3; do
        { printf "\\$(printf '%03o' "$options")"; cat "$file"; } >"$corpus/$name-$options"
    done
done
cd "$out"
exec ./fuzz_measured "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 "$@"
