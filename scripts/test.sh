#!/usr/bin/env bash
# Installs what is missing, then builds and tests the Linux program (real windows included, under
# a private Xvfb) and the Windows program (under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all

cmake --preset linux
cmake --build --preset linux
ctest --preset linux

scripts/test-windows.sh
