#!/usr/bin/env bash
# Sets everything up, builds, and starts the editor with the given files.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
exec "$here/${QUILLET_BUILD_DIR:-build}/quillet32" "$@"
