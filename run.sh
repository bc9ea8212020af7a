#!/bin/bash
# Builds the plug-in and renders a factory program playing a phrase into demo.wav.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${SKIP_DEPS:-0}" != "1" ]; then ./scripts/install-deps.sh; fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNVALE_TESTS=OFF >/dev/null
cmake --build build/release
./build/release/tools/tarnvale-render --program "${PROGRAM:-0}" -o "${OUT:-demo.wav}"
