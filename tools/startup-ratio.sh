#!/usr/bin/env bash
# tools/startup-ratio.sh [QUORVEL_CLI] [RUNS]
#
# The start-up cost of quorvel-cli as whole processes: `quorvel-cli status 2 -o FILE` and
# /bin/true, run side by side in turns (RUNS of each, default 300), and the CPU time (user
# + system) the kernel accounts to each. Prints both and their ratio; quorvel-cli should
# stay within twice /bin/true. A measurement, not a test. Default QUORVEL_CLI is
# build/release/cli/quorvel-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(realpath "${1:-build/release/cli/quorvel-cli}")
runs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$cli" "$runs" "$work/status.wav" <<'PY'
import os, sys
cli, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
commands = {"/bin/true": ["/bin/true"], "quorvel-cli status 2 -o FILE": [cli, "status", "2", "-o", out]}
cpu = {name: 0.0 for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        pid = os.posix_spawn(argv[0], argv, os.environ)
        _, status, usage = os.wait4(pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{name} failed")
        cpu[name] += usage.ru_utime + usage.ru_stime
for name, seconds in cpu.items():
    print(f"{name}: {1e6 * seconds / runs:.0f} us CPU per run ({runs} runs)")
print(f"ratio: {cpu['quorvel-cli status 2 -o FILE'] / cpu['/bin/true']:.2f}")
PY
