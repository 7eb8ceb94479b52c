# Runs the named benchmarks of scripts/bench one by one and prints what they
# found, one record a line: "figure|<benchmark>|<figure>|<value>|<unit>" for
# each BENCH line and "failed|<benchmark>|<reason>" for each failure.
# bench_<name> is the program in <build>/bench; a name ending in .sh is the
# script of bench/, given the editor's path. Their output goes to
# <build>/logs/<benchmark>.log.
#
# Usage: bash run_benchmarks.sh ROOT BUILD BENCHMARK...
root=$1
build=$2
shift 2
timeout_seconds=${KESTRUNE_BENCH_TIMEOUT:-900}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_one() {
    local name=$1 log="$build/logs/$1.log"
    local -a command=("$build/bench/$name")
    if [[ $name == *.sh ]]; then
        command=(bash "$root/bench/$name" "$build/src/app/kestrune")
    elif [[ ! -x ${command[0]} ]]; then
        echo "failed|$name|does not build"
        return
    fi
    echo "-- $name" >&2
    (cd "$scratch" && timeout -k 10 "$timeout_seconds" "${command[@]}") >"$log" 2>&1
    local status=$?
    grep -a '^BENCH|' "$log" | sed 's/^BENCH|/figure|'"$name"'|/'
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "failed|$name|timed out after ${timeout_seconds} s"
    elif [[ $status -ne 0 ]]; then
        echo "failed|$name|exit status $status"
    elif ! grep -q '^BENCH|' "$log"; then
        echo "failed|$name|reported no figures"
    fi
}

for name in "$@"; do
    run_one "$name"
done
