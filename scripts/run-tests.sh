#!/usr/bin/env bash
# Builds the client simulator with its tests and runs them all (ctest).
# BUILD_DIR picks the build folder (default: build); SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
sanitize=OFF
[ "${SANITIZE:-0}" = 1 ] && sanitize=ON
jobs=$(nproc)

cmake -S . -B "$build_dir" -DENABLE_SANITIZERS=$sanitize -DBUILD_TESTING=ON
cmake --build "$build_dir" -j "$jobs"
cd "$build_dir"
ctest --output-on-failure -j "$jobs" "$@"
