#!/bin/bash
# Side-by-side timings of whole conversions: SonicMill in batch mode against
# the same tools chained by hand (xargs -P2), plain lame, SoundConverter (when
# installed) and the mediainfo command, in one run, on audio made here.
#
#   bench/perf/run.sh [[label=]program-dir ...]
#
# Each program-dir is a folder holding a sonicmill executable (a build tree or
# an installed copy); several are measured in the same run, runs interleaved,
# so that a "before" and an "after" build can be compared. Default: the build
# tree beside this script's project. Settings are the defaults: every program
# run gets a fresh HOME under the scratch folder.
#
# Environment:
#   RUNS=5        runs of the short rows (the median is shown)
#   SLOW_RUNS=3   runs of the 120 x 3 s row
#   BIG_RUNS=1    runs of the 10,001-file dry run
#   BIG_FILES=10001
#   ROWS="wav30 wav3 flac big intake latency tools"   the rows to measure
#   SCRATCH=dir   where the audio, outputs and samples go (default: a new
#                 folder in /tmp, removed at the end unless KEEP=1); kept when
#                 given, and the audio made there is reused
#   TABLE_ONLY=1  measures nothing: prints the table of the samples in SCRATCH
#   SC_TIMEOUT=300  seconds after which a SoundConverter run counts as failed
#   NICE=19       niceness of the references: SonicMill runs its tools at 19,
#                 so on a busy machine the references get the same share
#
# Prints a markdown table on standard output; progress goes to standard error.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
RUNS=${RUNS:-5}
SLOW_RUNS=${SLOW_RUNS:-3}
BIG_RUNS=${BIG_RUNS:-1}
BIG_FILES=${BIG_FILES:-10001}
ROWS=${ROWS:-"wav30 wav3 flac big intake latency tools"}

# Program folders and their labels.
labels=()
dirs=()
if [ $# -eq 0 ]; then
    set -- "$here/../../build"
fi
for arg in "$@"; do
    if [[ $arg == *=* ]]; then
        label=${arg%%=*}
        dir=${arg#*=}
    else
        dir=$arg
        label=$(basename "$(cd "$dir" && pwd)")
        [ "$label" = build ] && label=$(basename "$(cd "$dir/.." && pwd)")/build
    fi
    dir=$(cd "$dir" && pwd)
    if [ ! -x "$dir/sonicmill" ]; then
        echo "no sonicmill in $dir" >&2
        exit 2
    fi
    labels+=("$label")
    dirs+=("$dir")
done

for tool in sox ffmpeg lame flac /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (bench/perf/setup.sh)" >&2; exit 2; }
done
have_sc=0
command -v soundconverter >/dev/null && have_sc=1

if [ -n "${SCRATCH:-}" ]; then
    mkdir -p "$SCRATCH"
    scratch=$(cd "$SCRATCH" && pwd)
else
    scratch=$(mktemp -d /tmp/sonicmill-perf.XXXXXX)
fi
cleanup() { [ "${KEEP:-0}" = 1 ] || [ -n "${SCRATCH:-}" ] || rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/samples" "$scratch/tmp"
export TMPDIR=$scratch/tmp
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

note() { echo "[$(date +%H:%M:%S)] $*" >&2; }
has_row() { [[ " $ROWS " == *" $1 "* ]]; }

# ---------------------------------------------------------------- audio ----

# n files of the given length: a sweep on the left channel, pink noise on the
# right, different in every file (the encoders' work depends on the content).
make_wavs() { # folder count seconds
    local folder=$1 count=$2 seconds=$3 i
    [ -f "$folder/.done" ] && return
    mkdir -p "$folder"
    for ((i = 1; i <= count; i++)); do
        sox -n -r 44100 -c 2 -b 16 "$(printf '%s/track%03d.wav' "$folder" "$i")" \
            synth "$seconds" sine $((200 + 7 * i))-$((2000 + 11 * i)) pinknoise vol 0.4
    done
    touch "$folder/.done"
}

make_flacs() { # wav-folder flac-folder
    local from=$1 folder=$2 f name
    [ -f "$folder/.done" ] && return
    mkdir -p "$folder"
    for f in "$from"/*.wav; do
        name=$(basename "${f%.wav}")
        flac -s -f --tag="TITLE=$name" --tag="ARTIST=Bench" --tag="ALBUM=Perf" \
            -o "$folder/$name.flac" "$f"
    done
    touch "$folder/.done"
}

# count copies of one short tagged MP3 (written with tee, a few processes).
make_library() { # folder count
    local folder=$1 count=$2 i names=()
    [ -f "$folder/.done" ] && return
    mkdir -p "$folder"
    sox -n -r 44100 -c 2 -b 16 "$scratch/seed.wav" synth 1 sine 440
    lame --quiet -b 128 --tt Title --ta Artist --tl Album --ty 2020 --tn 1 \
        "$scratch/seed.wav" "$scratch/seed.mp3"
    for ((i = 1; i <= count; i++)); do
        names+=("$(printf '%s/song%05d.mp3' "$folder" "$i")")
        if [ ${#names[@]} -ge 1000 ] || [ "$i" -eq "$count" ]; then
            tee "${names[@]}" <"$scratch/seed.mp3" >/dev/null
            names=()
        fi
    done
    touch "$folder/.done"
}

# --------------------------------------------------------------- timing ----

# Runs a command under /usr/bin/time and keeps wall and CPU seconds (user +
# system, including waited-for children) and the peak RSS as one sample of
# key. The check command must succeed afterwards for the sample to count.
measure() { # key check-command -- command...
    local key=$1 check=$2
    shift 3
    local t=$scratch/time.txt
    rm -f "$t"
    if ! /usr/bin/time -f '%e %U %S %M' -o "$t" "$@" >"$scratch/last.out" 2>&1; then
        note "  $key: the command failed: $*"
        tail -5 "$scratch/last.out" >&2
        echo FAIL >>"$scratch/samples/$key"
        return
    fi
    if ! eval "$check"; then
        note "  $key: wrong output ($check)"
        echo FAIL >>"$scratch/samples/$key"
        return
    fi
    local e u s m
    read -r e u s m < <(tail -1 "$t")
    echo "$e $(echo "$u + $s" | bc) $m" >>"$scratch/samples/$key"
    note "  $key: ${e}s wall, $(echo "$u + $s" | bc)s CPU"
}

count_is() { # folder pattern expected
    [ "$(find "$1" -type f -name "$2" | wc -l)" -eq "$3" ]
}

# Median of column c of a sample file (samples marked FAIL excluded).
median() { # key column
    local f=$scratch/samples/$1
    [ -f "$f" ] || { echo "-"; return; }
    grep -v FAIL "$f" | awk -v c="$2" '{print $c}' | sort -g |
        awk '{v[NR] = $1} END {
            if (NR == 0) { print "-"; exit }
            if (NR % 2) m = v[(NR + 1) / 2]; else m = (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.2f\n", m }'
}
samples() { if [ -f "$scratch/samples/$1" ]; then grep -vc FAIL "$scratch/samples/$1" || true; else echo 0; fi; }
failures() { if [ -f "$scratch/samples/$1" ]; then grep -c FAIL "$scratch/samples/$1" || true; else echo 0; fi; }

ratio() { # a b
    if [ "$1" = - ] || [ "$2" = - ] || [ "$(echo "$2 == 0" | bc)" = 1 ]; then
        echo "-"
    else
        printf '%.2f' "$(echo "scale=4; $1 / $2" | bc)"
    fi
}

# ----------------------------------------------------------- the runners ----

# The chain SonicMill runs per file, by hand: ffmpeg to a temporary WAV, lame
# to a temporary name in the output folder, the WAV removed, the output moved
# to its name. Same arguments as SonicMill's command log.
cat >"$scratch/chain.sh" <<'EOF'
#!/bin/sh
src=$1 out=$2
name=${src##*/}
name=${name%.*}
wav=$TMPDIR/chain-$$.wav
part=$out/.chain-$$.mp3
ffmpeg -nostdin -y -i "$src" -threads 1 -vn -map_metadata -1 -acodec pcm_s16le -f wav "$wav" 2>/dev/null &&
    lame -V 2 --nohist -q 3 "$wav" -o "$part" 2>/dev/null &&
    rm -f "$wav" && mv "$part" "$out/$name.mp3"
EOF
chmod +x "$scratch/chain.sh"

cat >"$scratch/plainlame.sh" <<'EOF'
#!/bin/sh
name=${1##*/}
exec lame --quiet -V 2 --nohist -q 3 "$1" "$2/${name%.*}.mp3"
EOF
chmod +x "$scratch/plainlame.sh"

fresh() { rm -rf "$1"; mkdir -p "$1"; }

run_sonicmill() { # key index source-folder pattern count
    local key=$1 i=$2 from=$3 pattern=$4 count=$5
    local out=$scratch/out/$key home=$scratch/home/$key
    fresh "$out"
    fresh "$home"
    local files=("$from"/$pattern)
    HOME=$home measure "$key" "count_is '$out' '*.mp3' $count" -- \
        "${dirs[$i]}/sonicmill" --batch --codec lame --processes 2 --out "$out" -- "${files[@]}"
}

run_xargs() { # key script source-folder pattern count
    local key=$1 script=$2 from=$3 pattern=$4 count=$5
    local out=$scratch/out/$key
    fresh "$out"
    measure "$key" "count_is '$out' '*.mp3' $count" -- nice -n "${NICE:-19}" \
        sh -c 'find "$1" -maxdepth 1 -name "$2" -print0 | sort -z |
               xargs -0 -P2 -I{} "$3" {} "$4"' _ "$from" "$pattern" "$script" "$out"
}

run_soundconverter() { # key source-folder pattern count
    local key=$1 from=$2 pattern=$3 count=$4
    local out=$scratch/out/$key home=$scratch/home/$key
    fresh "$out"
    mkdir -p "$home"
    local files=("$from"/$pattern)
    HOME=$home measure "$key" "count_is '$out' '*.mp3' $count" -- \
        nice -n "${NICE:-19}" timeout "${SC_TIMEOUT:-300}" soundconverter -b -f mp3 -m vbr -q 2 -j 2 -e overwrite -o "$out" "${files[@]}"
}

# One row of conversions: every program and every reference, runs interleaved.
conversion_row() { # row runs source-folder pattern count with-plain-lame
    local row=$1 runs=$2 from=$3 pattern=$4 count=$5 plain=$6 r i
    for ((r = 1; r <= runs; r++)); do
        note "$row: run $r of $runs"
        for i in "${!dirs[@]}"; do
            run_sonicmill "$row.sm$i" "$i" "$from" "$pattern" "$count"
        done
        run_xargs "$row.chain" "$scratch/chain.sh" "$from" "$pattern" "$count"
        [ "$plain" = 1 ] && run_xargs "$row.lame" "$scratch/plainlame.sh" "$from" "$pattern" "$count"
        [ "$have_sc" = 1 ] && run_soundconverter "$row.sc" "$from" "$pattern" "$count"
    done
}

# The dry run over the library: total, the part up to the main log's "Added"
# line (polled), the rest (building the jobs and writing the command log),
# and the peak memory.
big_dry_run() { # index
    local i=$1 key=big.sm$1
    local out=$scratch/out/$key home=$scratch/home/$key
    fresh "$out"
    fresh "$home"
    local log=$home/.config/SonicMill/log_main.txt stamp=$scratch/added.txt
    rm -f "$stamp"
    (
        start=$(date +%s.%N)
        while [ ! -f "$stamp" ]; do
            if [ -f "$log" ] && iconv -f UTF-16 -t UTF-8 "$log" 2>/dev/null | grep -q 'Added .* to the list'; then
                echo "$(echo "$(date +%s.%N) - $start" | bc)" >"$stamp"
            fi
            sleep 0.05
        done
    ) &
    local watcher=$!
    HOME=$home measure "$key" "true" -- \
        "${dirs[$i]}/sonicmill" --batch --codec lame --processes 2 --out "$out" --dry-run \
        "$scratch/library"
    [ -f "$stamp" ] || echo "-" >"$stamp"
    wait "$watcher" 2>/dev/null || true
    local added
    added=$(cat "$stamp")
    echo "$added $(iconv -f UTF-16 -t UTF-8 "$log" 2>/dev/null | grep -o 'Added [0-9]* files to the list in [0-9:]*' | head -1)" \
        >>"$scratch/samples/$key.added"
    note "  $key: the main log says it added at ${added}s"
}

# The start of the per-file companion programs: the tag tool on a short MP3
# with a tag file of one value, the rename tool on a list whose file is
# already in place (nothing moves), /bin/true for the cost of a bare process.
TOOL_STARTS=${TOOL_STARTS:-200}
tool_starts() { # index
    local i=$1 d=$scratch/toolstart
    if [ ! -f "$d/song.mp3" ]; then
        mkdir -p "$d"
        sox -n -r 44100 -c 2 -b 16 "$d/song.wav" synth 1 sine 440
        lame --quiet -b 128 "$d/song.wav" "$d/song.mp3"
        printf '\xef\xbb\xbf[taginfo]\r\ntype=id3v2\r\n[tag]\r\nTitle=One\r\n' >"$d/tag.txt"
        printf '\xef\xbb\xbf1\r\n%s\r\n%s\r\n' "$d/song.mp3" "$d/song.mp3" >"$d/rename.txt"
    fi
    local loop='n=0; while [ $n -lt "$1" ]; do "$2" " " "$3" ${4:+"$4"} >/dev/null || exit 1; n=$((n + 1)); done'
    measure "tools.tag.sm$i" true -- sh -c "$loop" _ "$TOOL_STARTS" "${dirs[$i]}/labelwright" "$d/tag.txt" "$d/song.mp3"
    measure "tools.rename.sm$i" true -- sh -c "$loop" _ "$TOOL_STARTS" "${dirs[$i]}/namesetter" "$d/rename.txt"
    [ "$i" = 0 ] && measure "tools.true" true -- sh -c "$loop" _ "$TOOL_STARTS" /bin/true x
    return 0
}

# ------------------------------------------------------------------ rows ----

note "scratch folder: $scratch"
[ "${TABLE_ONLY:-0}" = 1 ] && ROWS_TO_MEASURE= || ROWS_TO_MEASURE=$ROWS
measuring() { [[ " $ROWS_TO_MEASURE " == *" $1 "* ]]; }
if measuring wav30 || measuring flac; then
    note "making 12 WAV x 30 s"
    make_wavs "$scratch/wav30" 12 30
fi
if measuring wav3; then
    note "making 120 WAV x 3 s"
    make_wavs "$scratch/wav3" 120 3
fi
if measuring flac; then
    note "making 12 FLAC x 30 s"
    make_flacs "$scratch/wav30" "$scratch/flac30"
fi
if measuring big; then
    note "making $BIG_FILES MP3 files"
    make_library "$scratch/library" "$BIG_FILES"
fi

measuring wav30 && conversion_row wav30 "$RUNS" "$scratch/wav30" '*.wav' 12 1
measuring wav3 && conversion_row wav3 "$SLOW_RUNS" "$scratch/wav3" '*.wav' 120 1
measuring flac && conversion_row flac "$RUNS" "$scratch/flac30" '*.flac' 12 0
if measuring big; then
    for ((r = 1; r <= BIG_RUNS; r++)); do
        note "big: run $r of $BIG_RUNS"
        for i in "${!dirs[@]}"; do big_dry_run "$i"; done
    done
fi

if measuring intake; then
    for i in "${!dirs[@]}"; do
        bench=${dirs[$i]}/bench/bench_filelist
        if [ -x "$bench" ]; then
            note "intake: ${labels[$i]}"
            HOME=$scratch/home/intake$i "$bench" 1000 >"$scratch/samples/intake.sm$i" 2>&1 || true
        else
            echo "(no bench/bench_filelist in ${dirs[$i]})" >"$scratch/samples/intake.sm$i"
        fi
    done
fi

if measuring latency; then
    for i in "${!dirs[@]}"; do
        bench=${dirs[$i]}/bench/bench_latency
        if [ -x "$bench" ]; then
            note "latency: ${labels[$i]}"
            QT_QPA_PLATFORM=offscreen "$bench" "$BIG_FILES" "${dirs[$i]}" \
                >"$scratch/samples/latency.sm$i" 2>"$scratch/samples/latency.err$i" || true
        else
            echo "(no bench/bench_latency in ${dirs[$i]})" >"$scratch/samples/latency.sm$i"
        fi
    done
fi

if measuring tools; then
    for i in "${!dirs[@]}"; do
        note "tools: ${labels[$i]}"
        tool_starts "$i"
    done
fi

# ---------------------------------------------------------------- table ----

row_lines() { # row title runs
    local row=$1 title=$2 runs=$3 i key chain_w chain_c sc_w sc_c w c
    chain_w=$(median "$row.chain" 1)
    chain_c=$(median "$row.chain" 2)
    sc_w=$(median "$row.sc" 1)
    sc_c=$(median "$row.sc" 2)
    for i in "${!dirs[@]}"; do
        key=$row.sm$i
        w=$(median "$key" 1)
        c=$(median "$key" 2)
        local fails
        fails=$(failures "$key")
        [ "$fails" = 0 ] && fails="" || fails=" ($fails failed)"
        echo "| $title | SonicMill ${labels[$i]}$fails | $(samples "$key") | $w | $c | $(ratio "$w" "$chain_w") ($(ratio "$c" "$chain_c")) | $(ratio "$w" "$sc_w") ($(ratio "$c" "$sc_c")) |"
    done
    echo "| $title | ffmpeg + lame + mv by xargs -P2 | $(samples "$row.chain") | $chain_w | $chain_c | 1.00 | $(ratio "$chain_w" "$sc_w") ($(ratio "$chain_c" "$sc_c")) |"
    if [ -f "$scratch/samples/$row.lame" ]; then
        w=$(median "$row.lame" 1)
        c=$(median "$row.lame" 2)
        echo "| $title | plain lame by xargs -P2 | $(samples "$row.lame") | $w | $c | $(ratio "$w" "$chain_w") ($(ratio "$c" "$chain_c")) | $(ratio "$w" "$sc_w") ($(ratio "$c" "$sc_c")) |"
    fi
    if [ "$have_sc" = 1 ]; then
        echo "| $title | SoundConverter -j 2 | $(samples "$row.sc") | $sc_w | $sc_c | $(ratio "$sc_w" "$chain_w") ($(ratio "$sc_c" "$chain_c")) | 1.00 |"
    else
        echo "| $title | SoundConverter | - | not installed (bench/perf/setup.sh) | | | |"
    fi
}

if has_row wav30 || has_row wav3 || has_row flac; then
    echo
    echo "Medians; CPU is user + system time including child processes. Ratios: wall (CPU)."
    echo
    echo "| Work | Program | Runs | Wall s | CPU s | / chain | / SoundConverter |"
    echo "|---|---|---|---|---|---|---|"
fi
has_row wav30 && row_lines wav30 "12 WAV x 30 s to MP3 V2, 2 processes" "$RUNS"
has_row wav3 && row_lines wav3 "120 WAV x 3 s to MP3 V2, 2 processes" "$SLOW_RUNS"
has_row flac && row_lines flac "12 FLAC x 30 s to MP3 V2, 2 processes" "$RUNS"

if has_row big; then
    echo
    echo "| $BIG_FILES MP3 files, batch --dry-run | Runs | Total s | CPU s | Until the \"Added\" line s | After it s | Peak RSS MB | Main log |"
    echo "|---|---|---|---|---|---|---|---|"
    for i in "${!dirs[@]}"; do
        key=big.sm$i
        total=$(median "$key" 1)
        added=$(awk '{print $1}' "$scratch/samples/$key.added" | sort -g | awk '{v[NR]=$1} END {print (NR ? v[int((NR+1)/2)] : "-")}')
        after="-"
        if [ "$added" != - ] && [ "$total" != - ]; then
            after=$(printf '%.2f' "$(echo "$total - $added" | bc)")
            added=$(printf '%.2f' "$added")
        fi
        rss=$(median "$key" 3)
        [ "$rss" != - ] && rss=$(printf '%.0f' "$(echo "$rss / 1024" | bc -l)")
        logline=$(head -1 "$scratch/samples/$key.added" | cut -d' ' -f2-)
        echo "| SonicMill ${labels[$i]} | $(samples "$key") | $total | $(median "$key" 2) | $added | $after | $rss | $logline |"
    done
fi

if has_row tools; then
    per_start() { # key column
        local m
        m=$(median "$1" "$2")
        [ "$m" = - ] && echo - || printf '%.2f' "$(echo "$m * 1000 / $TOOL_STARTS" | bc -l)"
    }
    echo
    echo "| Companion program, one start ($TOOL_STARTS in a row) | Wall ms | CPU ms |"
    echo "|---|---|---|"
    for i in "${!dirs[@]}"; do
        echo "| tag tool (labelwright), ${labels[$i]} | $(per_start "tools.tag.sm$i" 1) | $(per_start "tools.tag.sm$i" 2) |"
        echo "| rename tool (namesetter), ${labels[$i]} | $(per_start "tools.rename.sm$i" 1) | $(per_start "tools.rename.sm$i" 2) |"
    done
    echo "| /bin/true | $(per_start tools.true 1) | $(per_start tools.true 2) |"
fi

if has_row intake; then
    echo
    echo "Add Folder Tree, 1,000 tagged MP3/FLAC files (bench/intake/bench_filelist):"
    for i in "${!dirs[@]}"; do
        echo
        echo "${labels[$i]}:"
        echo '```'
        cat "$scratch/samples/intake.sm$i" 2>/dev/null
        echo '```'
    done
fi

if has_row latency; then
    echo
    echo "GUI thread, longest gap of a 1 ms timer (bench/ui/bench_latency):"
    for i in "${!dirs[@]}"; do
        echo
        echo "${labels[$i]}:"
        cat "$scratch/samples/latency.sm$i" 2>/dev/null
    done
fi
