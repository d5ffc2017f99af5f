#!/usr/bin/env bash
# Renews the pictures of the built-in tabs in docs/, drawn under Xvfb by a
# documentation build of the program.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DBUILD_TESTING=ON
cmake --build "$build_dir" -j "$(nproc)" --target clientsimulator_screenshots
mkdir -p docs
CLIENTSIM_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build_dir/tests/app/clientsimulator_screenshots"
ls docs/tab-*.png
