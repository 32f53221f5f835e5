#!/usr/bin/env bash
# Installs what is needed, builds the game (Release) and starts it.
# With a display it opens the game window; without one it runs headless.
# Extra arguments go to march-fire.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMF_BUILD_TESTS=OFF -DMF_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target march-fire

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/app/march-fire play "$@"
else
  echo "No display found: the bot plays a few levels headless."
  exec build/release/app/march-fire play "$@"
fi
