#!/usr/bin/env bash
# Kills a typing editor many more times than the test suite does:
#   scripts/kill_typing.sh [--full-disk] [KILLS]
# Runs the random-kill test of the recovery journal with KILLS kills (1000 by
# default). Each kill stops an editor typing into a small or a large file at
# a random instant; the text rebuilt from its journal must be a state the
# document really had, at most two seconds old. It prints how many kills
# left a journal and the most keys and seconds lost.
# With --full-disk (as root) the journals go to a 1 MiB tmpfs that fills and
# frees at random while the editor types: what was typed more than four
# seconds before the kill, once the disk had room, must be recovered.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/${QUILLET_BUILD_DIR:-build}"
[ -x "$build/tests/test_files" ] || { echo "build test_files first (in $build)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--full-disk" ]; then
    export QUILLET_JOURNAL_FULL_DISK=1
    shift
fi
export QUILLET_JOURNAL_KILLS="${1:-1000}"
exec "$build/tests/test_files" --gtest_filter='JournalKill.*'
