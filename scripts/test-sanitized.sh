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
cmake --build "$root/build-asan" --parallel "$(nproc)"
cd "$root/build-asan"
export QT_QPA_PLATFORM=offscreen
# The child processes the tests start (the program, its companions, the
# stand-ins) inherit these and report into the same test's output.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$here/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --output-on-failure --parallel "$(nproc)" "$@"
