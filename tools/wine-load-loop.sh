#!/usr/bin/env bash
# tools/wine-load-loop.sh [RUNS]
#
# Runs the Windows suite (`tools/with-wine-session.sh ctest --preset windows`) RUNS times
# in a row (20 by default) on a loaded machine and stops at the first run that fails.
# The load is `stress-ng --cpu 15` (QUORVEL_LOAD gives another command); it runs for the
# whole loop and is stopped by its PID at the end. The Windows build must be there.
#
# One line per run on stdout, also in build/wine-load-loop/summary.txt: number, result,
# seconds, the load average at its end. Each run's output is build/wine-load-loop/run-K.log;
# of a failing run the test log and the tests' work directories are kept beside it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-20}
load=${QUORVEL_LOAD:-stress-ng --cpu 15 --quiet}
out=$root/build/wine-load-loop
rm -rf "$out"
mkdir -p "$out"
cd "$root"

# The load and the running session are stopped by their PIDs when the loop ends.
load_pid=
session_pid=
stop() {
    local pid
    for pid in $session_pid $load_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap stop EXIT
trap 'exit 130' INT TERM

# Word splitting of the load command is wanted: it is a command line.
# shellcheck disable=SC2086
$load >"$out/load.log" 2>&1 &
load_pid=$!
report() { echo "$*" | tee -a "$out/summary.txt"; }
report "load: $load (pid $load_pid), $(nproc) cores, started $(date -u +%H:%M:%S) UTC"

passed=0
for ((run = 1; run <= runs; run++)); do
    log=$out/run-$run.log
    started=$SECONDS
    # In the background, so that a signal to this script is handled at once.
    tools/with-wine-session.sh ctest --preset windows >"$log" 2>&1 &
    session_pid=$!
    if wait "$session_pid"; then
        result=pass
        passed=$((passed + 1))
    else
        result=FAIL
    fi
    session_pid=
    report "run $run $result $((SECONDS - started)) s, load $(cut -d' ' -f1-3 /proc/loadavg)"
    if [ "$result" = FAIL ]; then
        grep -E '^\s+[0-9]+ - ' "$log" | tee -a "$out/summary.txt" || true
        cp build/windows/Testing/Temporary/LastTest.log "$out/run-$run.LastTest.log" || true
        for work in build/windows/tests/wine/work build/windows/tests/wine/hardening/work; do
            if [ -d "$work" ]; then
                cp -r "$work" "$out/run-$run.$(basename "$(dirname "$work")").work"
            fi
        done
        break
    fi
done
report "$passed consecutive passes of $runs, ended $(date -u +%H:%M:%S) UTC"
[ "$passed" -eq "$runs" ]
