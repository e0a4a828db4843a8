#!/usr/bin/env bash
# Installs what is missing, builds the native Linux build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all

cmake --preset linux
cmake --build --preset linux
ctest --preset linux
