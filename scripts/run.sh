#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds SonicMill and starts it; the
# arguments are files or folders to add to the list.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
exec "$here/../build/sonicmill" "$@"
