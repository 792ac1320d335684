#!/usr/bin/env bash
# Installs every Debian 12 package SonicMill needs to build, test and run.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6dbus6 libqt6network6
  libgl-dev
  libtag1-dev libmediainfo-dev libzip-dev zipcmp ziptool
  libcdio-dev libcdio-paranoia-dev cd-paranoia libdiscid-dev libmpv-dev libebur128-dev libgif-dev
  libavformat-dev libavcodec-dev libavutil-dev
  ffmpeg sox libsox-fmt-all lame flac opus-tools vorbis-tools wavpack
  musepack-tools mp3gain vorbisgain mediainfo
  python3 dbus procps ca-certificates fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file lintian help2man
)

# When every package is installed already, apt-get (and its package-list
# download) is skipped, so that starting again takes seconds.
missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
  if [ "$status" != "installed" ]; then missing+=("$package"); fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
