#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds SonicMill and runs every test
# (headless: the GUI tests use the offscreen platform).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
cd "$here/../build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" "$@"
