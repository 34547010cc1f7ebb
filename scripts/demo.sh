#!/usr/bin/env bash
# Installs what is missing, builds rts86 and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
exec build/rts86 demo
