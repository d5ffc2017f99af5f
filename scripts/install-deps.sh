#!/usr/bin/env bash
# Installs, as root on Debian 12, the packages that building, running and
# testing the client simulator need; packages already present are left alone.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake git pkg-config clang libclang-rt-14-dev
  # Qt 5.15
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools
  qtquickcontrols2-5-dev libqt5quicktest5
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-templates2 qml-module-qtquick-layouts qml-module-qtqml-models2
  qml-module-qttest
  fonts-dejavu-core
  # ZeroMQ
  libzmq3-dev cppzmq-dev
  # GStreamer, loaded at run time only
  libgstreamer1.0-0 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
  gstreamer1.0-tools
  # a display for screenshots and for running the window without one
  xvfb x11-apps imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
