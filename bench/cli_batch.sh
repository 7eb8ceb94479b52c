#!/usr/bin/env bash
# kestrune-cli over a library of captures: check and convert --to glb of 100
# copies of a shared capture, on all cores and on one (files/s, MB/s, best of
# three runs each, the range in the log), and check of one clip of about
# 70 MB made of a capture's frames repeated (MB/s, to set beside the
# reader's load throughput of bench_bvh_io).
# Usage: bench/cli_batch.sh [path/to/kestrune]  (kestrune-cli is looked up beside it)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=${1:-$here/../build/bench/src/app/kestrune}
cli=$(dirname "$editor")/../cli/kestrune-cli
[[ -x $cli ]] || { echo "cli_batch: no kestrune-cli at $cli" >&2; exit 1; }
capture=$here/../../shared/data/bvh/cmu_131_02.bvh
[[ -f $capture ]] || capture=$here/../samples/walk_curve.bvh

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/library" "$work/out"
for i in $(seq -w 1 100); do cp "$capture" "$work/library/clip$i.bvh"; done
files=("$work"/library/*.bvh)
megabytes=$(du -b --apparent-size -c "${files[@]}" | tail -n 1 | awk '{ print $1 / 1e6 }')
cores=$(nproc)

# Seconds taken by the command, best of three; the three go to the log.
best_of_three() {
    local best="" start end seconds
    for run in 1 2 3; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        local status=$?
        end=$(date +%s.%N)
        [[ $status -le 1 ]] || { echo "cli_batch: '$*' failed with status $status" >&2; exit 1; }
        seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        echo "  run $run: $seconds s" >&2
        best=$(awk -v a="$best" -v b="$seconds" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}

report() {  # report NAME SECONDS
    awk -v n="$1" -v s="$2" -v f="${#files[@]}" -v mb="$megabytes" 'BEGIN {
        printf "BENCH|%s files/s|%.1f|files/s\n", n, f / s
        printf "BENCH|%s throughput|%.1f|MB/s\n", n, mb / s }'
}

echo "100 copies of $(basename "$capture"): $megabytes MB in all, $cores cores" >&2
for command in check convert; do
    args=("$command")
    [[ $command == convert ]] && args+=(--to glb --out "$work/out")
    echo "$command on $cores cores:" >&2
    all=$(best_of_three "$cli" -j "$cores" "${args[@]}" "${files[@]}")
    echo "$command on one core:" >&2
    one=$(best_of_three "$cli" -j 1 "${args[@]}" "${files[@]}")
    report "$command, $cores cores" "$all"
    report "$command, one core" "$one"
    awk -v a="$all" -v o="$one" -v c="$command" 'BEGIN { printf "BENCH|%s speed-up, all cores over one|%.1f|x\n", c, o / a }'
done

# One long clip: the capture's hierarchy and header, its frames repeated.
big=$work/long.bvh
frames=$(awk '/^[Ff]rame [Tt]ime/ { found = 1; next } found && NF { n++ } END { print n }' "$capture")
repeats=$(( (70000000 / $(stat -c %s "$capture")) + 1 ))
{
    awk '/^[Ff]rames/ { exit } { print }' "$capture"
    echo "Frames: $((frames * repeats))"
    grep -m 1 -i '^frame time' "$capture"
    data=$(awk '/^[Ff]rame [Tt]ime/ { found = 1; next } found' "$capture")
    for ((i = 0; i < repeats; i++)); do printf '%s\n' "$data"; done
} >"$big"
big_mb=$(stat -c %s "$big" | awk '{ print $1 / 1e6 }')
echo "check of one clip of $big_mb MB:" >&2
seconds=$(best_of_three "$cli" check "$big")
awk -v s="$seconds" -v mb="$big_mb" 'BEGIN {
    printf "BENCH|check of one %.0f MB clip|%.2f|s\n", mb, s
    printf "BENCH|check of one %.0f MB clip, throughput|%.1f|MB/s\n", mb, mb / s }'
