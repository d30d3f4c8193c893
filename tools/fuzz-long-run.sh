#!/usr/bin/env bash
# Long run of every fuzz target: each for the given number of minutes (default 10), several
# at a time (default 6), starting from the seed corpus in fuzz/corpus/<target>. libFuzzer's
# fork mode keeps each target going after a crash, so that every target gets its whole time
# and all its crash inputs are collected. Prints per target the executions, the coverage
# (cov and ft of libFuzzer's final line) and the crash inputs found (crashes, leaks,
# timeouts and running out of memory). New inputs, logs and crash inputs stay in
# build/fuzz/long-run/<target>/. Exits with 1 when any target found something.
#
#   tools/fuzz-long-run.sh [minutes-per-target] [parallel-runs]
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-10}
parallel=${2:-6}
targets_dir=build/fuzz/fuzz
out=build/fuzz/long-run

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 6 >/dev/null

rm -rf "$out"
targets=()
for options in "$targets_dir"/*.options; do
    target=$(basename "$options" .options)
    targets+=("$target")
    mkdir -p "$out/$target/corpus"
done

# shellcheck disable=SC2317  # called through xargs
run_target() {
    local target=$1 dir="$PWD/$out/$1"
    # shellcheck disable=SC2046  # the options file holds one option per word
    "$targets_dir/$target" $(cat "$targets_dir/$target.options") \
        -fork=1 -ignore_crashes=1 -max_total_time=$((minutes * 60)) -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/" "$dir/corpus" "fuzz/corpus/$target" >"$dir/log" 2>&1 || true
}
export -f run_target
export minutes targets_dir out

echo "Fuzzing ${#targets[@]} targets for $minutes min each, $parallel at a time..."
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'

find_crashes() {
    find "$1" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \)
}

found=0
printf '%-28s %14s %8s %8s  %s\n' target executions cov ft crashes
for target in "${targets[@]}"; do
    dir=$out/$target
    # The fork mode's status line: "#<executions>: cov: <n> ft: <n> ... oom/timeout/crash: a/b/c".
    last=$(grep -E '^#[0-9]+: cov: ' "$dir/log" | tail -1 || true)
    executions=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    crashes=$(find_crashes "$dir" | wc -l)
    printf '%-28s %14s %8s %8s  %s\n' "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "$crashes"
    if ((crashes > 0)); then
        found=1
        find_crashes "$dir" | sed 's/^/    /'
    fi
done
exit "$found"
