#!/bin/sh
# Builds the script engine's libFuzzer target outside the CMake build and runs it.
#   tests/fuzz/run_fuzz.sh [seconds] [extra libFuzzer options...]
# Corpus: build-fuzz/corpus (seeded from tests/data/script); crashes land in build-fuzz/.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
out=$root/build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src/core" "$root/tests/fuzz/fuzz_script.cpp" \
    "$root"/src/core/script/*.cpp "$root"/src/core/util/*.cpp "$root"/src/core/formula/*.cpp \
    "$root"/src/core/model/Configuration.cpp -o "$out/fuzz_script"
if [ -d "$root/tests/data/script" ]; then
    cp "$root"/tests/data/script/*.bas "$out/corpus/" 2>/dev/null || true
fi
cd "$out"
exec ./fuzz_script corpus -dict="$root/tests/fuzz/basic.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 "$@"
