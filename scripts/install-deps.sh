#!/usr/bin/env bash
# Installs every Debian package March Fire needs to build, run and test.
# Idempotent: when everything is already installed it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libbullet-dev libsdl2-dev libglew-dev libstb-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev libsqlite3-dev nlohmann-json3-dev
  libcurl4-openssl-dev libtweeny-dev libspdlog-dev libcli11-dev
  libgl1-mesa-dri libegl1
  xvfb xauth xdotool
  # The balance report's plots (tools/balance_report.py) and the tools' tests.
  python3 python3-matplotlib
  # The fuzz campaign (scripts/fuzz-campaign.sh): clang with libFuzzer and the
  # sanitizer runtimes, llvm-symbolizer for readable stack traces.
  clang libclang-rt-14-dev llvm-14
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
