#!/usr/bin/env bash
# Runs one fuzzing target for a while: scripts/fuzz.sh TARGET SECONDS [JOBS]
# TARGET is the name of a fuzz/<TARGET>.cpp. New inputs that reach new code
# go to build-fuzz/corpus/TARGET (the committed corpus in fuzz/corpus/TARGET
# seeds the run and is not changed); crashes go to build-fuzz/artifacts/TARGET/.
# Merge the findings into the committed corpus with
#   build-fuzz/fuzz_TARGET -merge=1 fuzz/corpus/TARGET build-fuzz/corpus/TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [JOBS]" >&2
    echo "targets: $(cd fuzz && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
    exit 2
fi
target="$1"
seconds="$2"
jobs="${3:-1}"
[ -f "fuzz/$target.cpp" ] || { echo "no such target: fuzz/$target.cpp" >&2; exit 2; }

build="${QUILLET_FUZZ_BUILD_DIR:-build-fuzz}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$(command -v clang++ || command -v clang++-14)" \
    "${launcher[@]}" >/dev/null
cmake --build "$build" --target "fuzz_$target"

mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
exec "$build/fuzz_$target" \
    -max_total_time="$seconds" "${parallel[@]}" \
    -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 \
    "$build/corpus/$target" "fuzz/corpus/$target"
