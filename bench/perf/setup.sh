#!/bin/sh
# Installs what bench/perf/run.sh compares against, beyond the project's own
# packages: SoundConverter with GStreamer's LAME element (its batch mode needs
# no display) and the measuring tools. Not part of scripts/setup.sh: neither
# the build nor the tests need these.
set -e
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    soundconverter gstreamer1.0-plugins-good gstreamer1.0-plugins-base \
    gir1.2-gtk-3.0 dconf-gsettings-backend \
    time sox ffmpeg lame flac mediainfo
