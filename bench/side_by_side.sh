#!/bin/bash
# Two builds of the program side by side, as whole processes of the script player, on the
# benchmarks' generated raw file (100,000 subjects of 400 items unless given other counts).
#
#   bench/side_by_side.sh time [TURNS] OLD_PLAYER NEW_PLAYER
#       New, Analyze and Score of each build at 1 thread and on every core, the two builds and
#       the thread counts taking turns; prints the best wall time of the turns for each, the
#       speed-ups, the totals against reading the raw file once (cat to /dev/null, best of
#       every turn), the peak resident memory of each step and the machine's load.
#   bench/side_by_side.sh same OLD_PLAYER NEW_PLAYER
#       New, Analyze, Score, Analyze on input scores and Analyze on rest scores, on the raw file
#       with LF and with CR LF line ends: the old build on 1 thread, the new on 1, 3 and every
#       core; prints each file of each step that differs from the old build's.
#
# The players are build/tests/player/quorvane_player of each build; the raw file is made by
# build/bench/setup/quorvane_bench_raw_file. SUBJECTS and ITEMS in the environment change the
# counts; WORK the folder (a new one in /tmp by default, removed at the end). Not a test: it
# runs for minutes and its times depend on the machine.
set -euo pipefail

mode=${1:-}
shift || true
turns=7
if [ "$mode" = time ] && [ $# -eq 3 ]; then
    turns=$1
    shift
fi
if { [ "$mode" != time ] && [ "$mode" != same ]; } || [ $# -ne 2 ]; then
    sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
maker="$root/build/bench/setup/quorvane_bench_raw_file"
subjects=${SUBJECTS:-100000}
items=${ITEMS:-400}
cores=$(nproc)
work=${WORK:-$(mktemp -d /tmp/quorvane_side_by_side.XXXXXX)}
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

if [ ! -x "$maker" ]; then
    echo "No $maker: cmake --build build --target quorvane_bench_raw_file" >&2
    exit 1
fi
"$maker" "$work/raw.dat" "$subjects" "$items"

# The step scripts, $WORK being the player's work folder.
lines=$(((items + 199) / 200))
cat >"$work/new.txt" <<EOF
menu New
file NewFile choose \$WORK/bench.dat
form NewFileDialog1
  click cb_OK
end
form NewFileDialog2
  check ItemCheck off
  type ItemText "$items"
  type LabelText "4"
  type OmitText " "
  type NlinesText "$lines"
  click OK
end
message Finished press OK
menu Exit
EOF
analyzeScript() { # FILE CHECK_LINE MONOTONICITY_LINE
    {
        echo "menu Analyze"
        echo "file AnalyzeFile choose \$WORK/bench.qv"
        echo "form AnalyseForm"
        [ -z "$2" ] || echo "  $2"
        echo "  click cb_OK"
        echo "end"
        [ -z "$3" ] || echo "$3"
        echo "message Finished press OK"
        echo "menu Exit"
    } >"$1"
}
analyzeScript "$work/analyze.txt" "" ""
analyzeScript "$work/analyze_input.txt" "check InputCheck on" ""
# On these data the expected score against rest scores falls back along the grid.
analyzeScript "$work/analyze_rest.txt" "check RestCheck on" 'message "Monotonicity Check" press Yes'
printf 'menu Score\nfile ScoreFile choose $WORK/bench.qv\nmessage Finished press OK\nmenu Exit\n' \
    >"$work/score.txt"

# play PLAYER THREADS FOLDER STEP: one whole run, its wall time in microseconds and its peak
# resident memory in kB on one line.
play() {
    local start end
    start=$(date +%s%N)
    if ! QUORVANE_THREADS=$2 /usr/bin/time -o "$work/time.txt" -f "%M" "$1" --work "$3" \
        "$work/$4.txt" >"$work/play.log" 2>&1; then
        echo "$1 ($2 threads) failed at $4:" >&2
        tail -5 "$work/play.log" >&2
        exit 1
    fi
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(tail -1 "$work/time.txt")"
}

if [ "$mode" = same ]; then
    cp "$work/raw.dat" "$work/raw_lf.dat"
    sed 's/$/\r/' "$work/raw.dat" >"$work/raw_crlf.dat"
    steps=(new analyze score analyze_input analyze_rest)
    differing=0
    compared=0
    for ends in lf crlf; do
        for run in old:1 new:1 new:3 "new:$cores"; do
            who=${run%%:*}
            threads=${run##*:}
            player=$old
            [ "$who" = old ] || player=$new
            folder="$work/play"
            rm -rf "$folder"
            mkdir -p "$folder"
            cp "$work/raw_$ends.dat" "$folder/bench.dat"
            for step in "${steps[@]}"; do
                play "$player" "$threads" "$folder" "$step" >/dev/null
                kept="$work/files/$ends/$who$threads/$step"
                mkdir -p "$kept"
                cp "$folder"/bench.* "$kept/"
                rm -f "$kept/bench.dat"
            done
        done
        for run in new1 new3 "new$cores"; do
            for step in "${steps[@]}"; do
                for file in "$work/files/$ends/old1/$step"/*; do
                    compared=$((compared + 1))
                    other="$work/files/$ends/$run/$step/$(basename "$file")"
                    if ! cmp -s "$file" "$other"; then
                        echo "differs: $ends $run after $step: $(basename "$file")"
                        differing=$((differing + 1))
                    fi
                done
                if [ "$(ls "$work/files/$ends/old1/$step")" != "$(ls "$work/files/$ends/$run/$step")" ]; then
                    echo "other files: $ends $run after $step"
                    differing=$((differing + 1))
                fi
            done
        done
    done
    echo "$compared files compared, $differing differ"
    [ "$differing" -eq 0 ]
    exit
fi

steps=(new analyze score)
declare -A best memory totals
catBest=999999999
catOnce() {
    local start end
    start=$(date +%s%N)
    cat "$work/raw.dat" >/dev/null
    end=$(date +%s%N)
    (((end - start) / 1000 < catBest)) && catBest=$(((end - start) / 1000))
    return 0
}
for who in old new; do
    mkdir -p "$work/$who"
    cp "$work/raw.dat" "$work/$who/bench.dat"
done
# No file written in the set-up is still on its way to the disk while the runs are timed.
sync
echo "load before: $(uptime)"
for ((turn = 0; turn < turns; ++turn)); do
    catOnce
    for step in "${steps[@]}"; do
        for threads in 1 "$cores"; do
            for who in old new; do
                player=$old
                [ "$who" = old ] || player=$new
                read -r micros kilobytes < <(play "$player" "$threads" "$work/$who" "$step")
                key="$who $step $threads"
                if [ -z "${best[$key]:-}" ] || ((micros < best[$key])); then
                    best[$key]=$micros
                fi
                if [ -z "${memory[$key]:-}" ] || ((kilobytes > memory[$key])); then
                    memory[$key]=$kilobytes
                fi
            done
        done
    done
    catOnce
done
echo "load after:  $(uptime)"
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "cat of the raw file: $(ms "$catBest") ms; best of $turns turns; peak memory the most of the turns"
printf '%-8s %-4s %12s %12s %8s %10s %10s\n' step who "1 thread ms" "$cores cores ms" speed-up \
    "1 thr. kB" "$cores c. kB"
for step in "${steps[@]}"; do
    for who in old new; do
        one=${best["$who $step 1"]}
        all=${best["$who $step $cores"]}
        printf '%-8s %-4s %12s %12s %8s %10s %10s\n' "$step" "$who" "$(ms "$one")" "$(ms "$all")" \
            "$(ratio "$one" "$all")" "${memory["$who $step 1"]}" "${memory["$who $step $cores"]}"
    done
done
for who in old new; do
    for threads in 1 "$cores"; do
        total=0
        for step in "${steps[@]}"; do
            total=$((total + best["$who $step $threads"]))
        done
        echo "$who, $threads threads: New + Analyze + Score $(ms "$total") ms," \
            "$(ratio "$total" "$catBest") times the cat"
        totals["$who $threads"]=$total
    done
done
echo "new against old on $cores cores: $(ratio "${totals["new $cores"]}" "${totals["old $cores"]}") of the time"
