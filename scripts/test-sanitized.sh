#!/usr/bin/env bash
# Builds SonicMill with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (the program, its companion tools, the stand-ins and every test)
# and runs the whole test suite under them: any memory error, undefined
# behaviour or leak in the program, a test or a child process the tests start
# fails its test. Leaks inside Debian's libraries are suppressed in
# scripts/sanitizers/lsan.supp, each with its reason.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
"$here/setup.sh"
testdata=()
if [ -n "${SONICMILL_TESTDATA_DIR:-}" ]; then
  testdata=("-DSONICMILL_TESTDATA_DIR=$SONICMILL_TESTDATA_DIR")
fi
# -O1 with line tables only: about half the compile time of -O2 -g, and the
# sanitizers' reports still name every file and line.
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DSONICMILL_SANITIZE=ON "${testdata[@]}"
# Everything but the benchmarks.
cmake --build "$root/build-asan" --parallel "$(nproc)" --target src/all tools/all resources/all \
  sonicmill_icons tests/all
cd "$root/build-asan"
export QT_QPA_PLATFORM=offscreen
# Every process the tests start (the program, its companions, the stand-ins,
# the helpers) inherits these and writes any report into reports/, so that a
# finding in a child whose failure a test expects is not lost either.
reports="$PWD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$here/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
# The package is the plain build's test (scripts/test.sh): a sanitized
# build's .deb would depend on the sanitizer runtime.
ctest --output-on-failure --parallel "$(nproc)" --exclude-regex '^packaging/' "$@" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "== $report"
    cat "$report"
  done
  echo "The sanitizers reported the findings above." >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
