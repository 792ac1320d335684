#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time, seeded from
# the real files in ../shared/testdata (or $SONICMILL_TESTDATA_DIR) and the
# project's own test fixtures.
#
#   bench/fuzz.sh [seconds per target, default 60] [target ...]
#
# Crashes and hangs are written to build-fuzz/findings/<target>/; each becomes
# a small regression case in the unit tests. Not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(fuzz_cuesheet fuzz_inifile fuzz_consoleoutput fuzz_commandline fuzz_tagfile
           fuzz_probeoutput fuzz_accuraterip fuzz_cddbreply fuzz_musicbrainz fuzz_updatereply)
fi
if ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" != 0 ] && sudo="sudo"
  $sudo apt-get update && $sudo apt-get install -y --no-install-recommends clang
fi

build="$root/build-fuzz"
CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --parallel "$(nproc)"

testdata="${SONICMILL_TESTDATA_DIR:-$root/../shared/testdata}"
seed() { # target, then files or folders to copy into its corpus
  local corpus="$build/corpus/$1"; shift
  mkdir -p "$corpus"
  for from in "$@"; do
    [ -e "$from" ] && find "$from" -maxdepth 1 -type f -size -256k -exec cp -n {} "$corpus/" \;
  done
  true
}
seed fuzz_cuesheet "$testdata/cue"
seed fuzz_inifile "$testdata/xmcd" "$root/resources"
seed fuzz_tagfile "$testdata/xmcd"
seed fuzz_probeoutput "$testdata/xmcd"
# The console corpus is what the real tools print while they work.
console="$build/corpus/fuzz_consoleoutput"
mkdir -p "$console"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/a.wav" synth 3 sine 440
ffmpeg -y -i "$work/a.wav" "$work/a.mp3" >"$console/ffmpeg" 2>&1 || true
lame "$work/a.wav" "$work/b.mp3" >"$console/lame" 2>&1 || true
flac -f "$work/a.wav" -o "$work/a.flac" >"$console/flac" 2>&1 || true
sox -S "$work/a.wav" "$work/b.wav" >"$console/sox" 2>&1 || true
opusenc "$work/a.wav" "$work/a.opus" >"$console/opusenc" 2>&1 || true
oggenc "$work/a.wav" -o "$work/a.ogg" >"$console/oggenc" 2>&1 || true
wavpack -y "$work/a.wav" -o "$work/a.wv" >"$console/wavpack" 2>&1 || true
seed fuzz_commandline "$testdata/cue"
seed fuzz_accuraterip "$testdata/accuraterip"
# A CDDB reply's first line is its Content-Type; the xmcd records follow it.
cddb="$build/corpus/fuzz_cddbreply"
mkdir -p "$cddb"
for record in "$testdata"/xmcd/*; do
  [ -f "$record" ] || continue
  { echo "text/plain; charset=UTF-8"; echo "210 misc 12345678 CD database entry follows"
    cat "$record"; } >"$cddb/$(basename "$record")"
done
printf 'text/plain\n211 close matches found\nrock 0a0b0c0d Artist / Title\nmisc 0a0b0c0e A / B\n.\n' \
  >"$cddb/query"
# The MusicBrainz replies are the ones the tests build.
"$build/fuzz_seeds" "$build/corpus"
updates="$build/corpus/fuzz_updatereply"
mkdir -p "$updates"
printf '2\r\n' >"$updates/version"
printf 'SonicMill|1.0.0\n"a|b"|2\nffmpeg|5.1.6\n' >"$updates/components"

for target in "${targets[@]}"; do
  findings="$build/findings/$target"
  mkdir -p "$findings"
  log="$build/$target.log"
  echo "== $target ($seconds s)"
  set +e
  ASAN_OPTIONS=detect_leaks=0 "$build/$target" "$build/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
  status=$?
  set -e
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
  found=$(find "$findings" -type f | wc -l)
  echo "exit $status, findings: $found"
  if [ "$found" -gt 0 ]; then find "$findings" -type f; fi
done
