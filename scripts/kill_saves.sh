#!/usr/bin/env bash
# Kills saving processes many more times than the test suite does:
#   scripts/kill_saves.sh [KILLS]
# Runs the two random-kill tests of test_files with KILLS kills each (400 by
# default): a child saving in place, and one saving by renaming without
# unnamed temporary files, killed at random instants and at random bytes.
# Each prints what it saw: how many files were damaged and restored exactly,
# left whole, and how many named temporary files were left and removed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/${QUILLET_BUILD_DIR:-build}"
[ -x "$build/tests/test_files" ] || { echo "build test_files first (in $build)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
export QUILLET_KILLS="${1:-400}"
exec "$build/tests/test_files" --gtest_filter='InterruptedSaves.KilledAtRandomInstants*'
