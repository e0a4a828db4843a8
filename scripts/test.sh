#!/usr/bin/env bash
# Installs what is missing, then builds and tests the Linux program (real windows included, under
# a private Xvfb) and the Windows program (under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all

cmake --preset linux
cmake --build --preset linux
ctest --preset linux

# The Linux tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

# Each fuzz target for a short bounded time (longer runs: README, "Reliability").
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

scripts/test-windows.sh
