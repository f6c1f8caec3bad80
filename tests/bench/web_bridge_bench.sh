#!/usr/bin/env bash
# rezadi-web with eight doors and a browser: keys to the caller, memory.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
cmake --build "$BUILD" --target rezadi rezadi-web >/dev/null
python3 tests/bench/web_bridge_bench.py "$BUILD" "${WEB_KEYS:-50}"
