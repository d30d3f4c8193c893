#!/usr/bin/env bash
# usage: exec_sink_test.sh QUORVEL_CLI
#
# decode --exec as an alarm system runs it: a program that records what it gets (the JSON line
# on its standard input, the QUORVEL_* variables) for messages whose texts hold shell syntax,
# which must arrive unchanged and run nothing; one that hangs, which is ended and reported
# while the decoder goes on; one that fails, whose exit code and output are reported with the
# message's time; and the command lines --exec refuses.
set -euo pipefail
cli=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }

pocsag1='$(touch pwned1); `touch pwned2` "q" '"'s'"' & x'
pocsag2='a;b && touch pwned3 > /tmp/x <y'
fms='A$(touch pwned5)"'"'"';x'
"$cli" pocsag 1234567 "$pocsag1" --next "1234568B=$pocsag2" --rate 1200 -o p.wav
"$cli" text "$fms" -o t.wav
sox p.wav t.wav traffic.wav
"$cli" decode --json traffic.wav >expected.jsonl
[ "$(wc -l <expected.jsonl)" = 3 ] || fail "the traffic does not decode to three messages"

# 1. What the program gets, message by message, in files of its own.
mkdir got
cat >record.sh <<'SCRIPT'
#!/bin/sh
name=got/$(date +%s%N)-$$
cat >"$name.json"
env | grep '^QUORVEL_' | sort >"$name.env"
printf '<%s>' "$@" >"$name.args"
grep -E '^Sig(Ign|Blk):' /proc/self/status >"$name.signals"
SCRIPT
chmod +x record.sh
# Its own arguments may look like options of ours.
"$cli" decode --json --exec ./record.sh --json -v 'a b' -- traffic.wav >printed.jsonl
cmp printed.jsonl expected.jsonl || fail "standard output changed with --exec"
[ "$(ls got/*.json | wc -l)" = 3 ] || fail "the program did not run once per message"
sort got/*.json | cmp - <(sort expected.jsonl) || fail "the programs' input is not the JSON lines"
ls pwned* 2>/dev/null && fail "a message's text ran a command"
# The program starts with the signals as a shell would start it: SIGPIPE not ignored and
# nothing blocked, whatever the decoder does with them for itself.
for signals in got/*.signals; do
    ignored=$(sed -n 's/^SigIgn:\s*//p' "$signals")
    (( ((0x$ignored >> 12) & 1) == 0 )) || fail "the program starts with SIGPIPE ignored"
    grep -qE '^SigBlk:\s*0+$' "$signals" || fail "the program starts with blocked signals"
done
for args in got/*.args; do
    [ "$(cat "$args")" = '<--json><-v><a b>' ] || fail "the program's arguments: $(cat "$args")"
done
# Each text arrives byte for byte in QUORVEL_TEXT, beside the fields of its family.
for expected in "QUORVEL_TEXT=$pocsag1" "QUORVEL_TEXT=$pocsag2" "QUORVEL_TEXT=$fms" \
    QUORVEL_ADDRESS=1234567A QUORVEL_ADDRESS=1234568B QUORVEL_ADDRESS=3D527161 \
    QUORVEL_FAMILY=pocsag QUORVEL_FAMILY=fms QUORVEL_TYPE=fms_short_text QUORVEL_TIME=0.88 \
    QUORVEL_STATUS=A QUORVEL_VEHICLE=7161; do
    # grep reads the files itself: with pipefail, a cat cut short by grep -q would fail the line.
    grep -qxF -- "$expected" got/*.env || fail "no program got $expected"
done

# 2. A program that hangs, even past SIGTERM, with one job: every message is printed before
# the first is ended, each is ended and reported, and decode ends.
cat >hang.sh <<'SCRIPT'
#!/bin/sh
trap '' TERM
while :; do sleep 0.1; done
SCRIPT
chmod +x hang.sh
"$cli" decode --exec ./hang.sh -- --exec-jobs 1 --exec-timeout 0.5 traffic.wav >hang.out 2>&1
[ "$(grep -c 'ran past 0.5 s and was ended' hang.out)" = 3 ] || fail "hung programs not ended: $(cat hang.out)"
first_report=$(grep -n 'ran past' hang.out | head -1 | cut -d: -f1)
last_message=$(grep -n 'FMS short text' hang.out | cut -d: -f1)
[ "$last_message" -lt "$first_report" ] || fail "the decoder waited for a hung program: $(cat hang.out)"

# 3. A program that fails: its exit code and what it wrote, with the message's time.
cat >fail.sh <<'SCRIPT'
#!/bin/sh
echo "siren controller not reachable" >&2
exit 3
SCRIPT
chmod +x fail.sh
"$cli" decode --exec ./fail.sh -- traffic.wav >/dev/null 2>fail.err
# (Its line breaks are escaped, so that nothing it writes can pass for a line of ours.)
for at in 0.880 1.413 1.840; do
    grep -qxF "quorvel-cli: --exec ./fail.sh for the message at $at s: exit code 3; its output:\x0Asiren controller not reachable" fail.err ||
        fail "exit code and output not reported for $at s: $(cat fail.err)"
done
"$cli" decode --exec ./no-such-program -- traffic.wav >/dev/null 2>missing.err
grep -q 'cannot start' missing.err || fail "a missing program was not reported: $(cat missing.err)"

# 4. Command lines refused.
for line in "--exec ./record.sh traffic.wav" "--exec -- traffic.wav" "--exec-jobs 2 traffic.wav"; do
    status=0
    # shellcheck disable=SC2086
    "$cli" decode $line >/dev/null 2>refused.err || status=$?
    [ "$status" = 2 ] || fail "decode $line: exit $status, not a usage error"
done
echo "exec sink: all passed"
