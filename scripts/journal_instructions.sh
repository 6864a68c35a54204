#!/usr/bin/env bash
# Counts what the recovery journal costs a keystroke in instructions, which a
# busy machine does not disturb as it does CPU time:
#   scripts/journal_instructions.sh [KEY_MS]
# Runs journal_bench's cases at KEY_MS between keys (600 by default; 0 and
# 150 are the others) under callgrind, which counts the program thread's
# instructions while the keys are typed, journal off and on in turn. Prints
# the instructions per key of each case and what the journal adds. Not
# counted here: the kernel's work (the journal's write and sync calls) and
# the other threads' (the journal's writer); the benchmark run alone gives
# both as CPU time per key (sys_us_per_key, others_us_per_key).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/${QUILLET_BUILD_DIR:-build}"
bench="$build/bench/journal_bench"
[ -x "$bench" ] || { echo "build journal_bench first (in $build)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
key_ms="${1:-600}"
# QUILLET_COUNTS_DIR keeps callgrind's files there, for callgrind_annotate.
if [ -n "${QUILLET_COUNTS_DIR:-}" ]; then
    out="$QUILLET_COUNTS_DIR"
    mkdir -p "$out"
else
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi
export QT_QPA_PLATFORM=offscreen
valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out/cg" --dump-line=no \
    "$bench" --benchmark_filter="/key_ms:${key_ms}/" >"$out/log" 2>&1 || {
    tail -20 "$out/log" >&2
    exit 1
}
# Each dump (cg.N-01: dump N of the program's thread, which callgrind zeroes
# and dumps alone) names its case ("journal=J key_ms=K pairs=N"); its summary
# is the instructions since the count was zeroed.
for f in "$out"/cg.*-01; do
    case_name="$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")"
    [ -n "$case_name" ] || continue
    dump="${f##*/cg.}"
    echo "${dump%%-*} $case_name $(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$f")"
done | sort -n -k1,1 | awk '
    {
        split($2, j, "="); split($4, p, "=");
        per_key = $5 / (2 * p[2]);
        printf "%s %s %s: %.0f instructions per key\n", $2, $3, $4, per_key;
        sum[j[2]] += per_key; n[j[2]]++;
    }
    END {
        if (n[0] && n[1]) {
            off = sum[0] / n[0]; v = sum[1] / n[1];
            printf "mean off %.0f, on %.0f: the journal adds %+.2f%%\n", off, v, 100 * (v - off) / off;
        }
    }'
