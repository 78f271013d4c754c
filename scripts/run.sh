#!/usr/bin/env bash
# Installs what is missing, builds the program (only its own target and what it needs, not the tests or
# the benchmark) and starts it. Configures the build folder only the first time: later a build finds
# changed CMake files by itself, so a second start with nothing changed is quick.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
if [[ ! -f "$BUILD_DIR/CMakeCache.txt" ]]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target TarsimoConverter
exec "$BUILD_DIR/app/TarsimoConverter"
