#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and runs every test (headless: the GUI
# tests use the offscreen platform), in two builds:
#  1. build-asan/ (scripts/test-sanitized.sh): the program, its companion
#     tools, the stand-ins and every test with AddressSanitizer and
#     UndefinedBehaviorSanitizer; the whole suite runs there. Arguments go to
#     its ctest.
#  2. build/: the program folder as it ships (no sanitizer), and the one test
#     the sanitized build cannot stand for: the installed layout and the
#     package (packaging/), whose dependencies a sanitized build changes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
"$here/setup.sh"
"$here/test-sanitized.sh" "$@"

testdata=()
if [ -n "${SONICMILL_TESTDATA_DIR:-}" ]; then
  testdata=("-DSONICMILL_TESTDATA_DIR=$SONICMILL_TESTDATA_DIR")
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testdata[@]}"
cmake --build "$root/build" --parallel "$(nproc)" --target src/all tools/all resources/all \
  sonicmill_icons sonicmill_docs tst_packaging
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" -R '^packaging/'
