#!/bin/bash
# Builds the plug-in and renders a factory program playing a phrase into demo.wav.
#   PROGRAM=N   the factory program to render (0 to 63, default 0)
#   OUT=FILE    the WAV file to write (default demo.wav, relative to this folder)
#   SKIP_DEPS=1 skips installing the packages
set -euo pipefail
cd "$(dirname "$0")"
if [ "${SKIP_DEPS:-0}" != "1" ]; then ./scripts/install-deps.sh; fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNVALE_TESTS=OFF >/dev/null
cmake --build build/release
./build/release/tools/tarnvale-render --program "${PROGRAM:-0}" -o "${OUT:-demo.wav}"
