#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
if [[ -x "$BUILD_DIR/app/TarsimoConverter" ]]; then
  exec "$BUILD_DIR/app/TarsimoConverter"
fi
echo "Everything is built, but the program's window is not built yet: there is nothing to start."
