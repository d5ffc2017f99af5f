#!/usr/bin/env bash
# Installs what is missing, builds the client simulator and starts it.
# Without a display the window is drawn offscreen and the program is ended
# after RUN_SECONDS (default 5), so that the command still shows it starts
# and then returns. Arguments are handed to the program (Qt's own options).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir"
cmake --build "$build_dir" -j "$(nproc)" --target clientsimulator
program="$build_dir/app/clientsimulator"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec "$program" "$@"
fi

seconds=${RUN_SECONDS:-5}
echo "No display is set: running the window offscreen for $seconds s to show that the program starts."
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
status=0
timeout "$seconds" "$program" "$@" || status=$?
if [ "$status" -eq 124 ]; then
  echo "The client simulator started and ran for $seconds s offscreen; it has been ended."
  exit 0
fi
echo "The client simulator ended by itself with exit code $status." >&2
exit "$status"
