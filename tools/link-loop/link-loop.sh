#!/usr/bin/env bash
# station and vehicle against each other over two null sinks of a private sound server, as a
# bench would run them: the station plays into "to_vehicle" and records "to_station"'s
# monitor, the vehicle the other way round, each through ALSA's pulse plugin.
# Sends HANDSHAKES statuses from the vehicle (each must be acknowledged and paired on both
# sides, and in decode of a recording of the channel, both directions mixed), then one status against a station that answers nothing (its repeats must be seen
# and their intervals match the settings). Prints the acknowledgement delays and the repeats'
# intervals; checks each side's session report (the station's only, with a Windows vehicle);
# exits 1 when a handshake was lost. LINK_LOOP_REPORTS=DIR keeps the reports there.
# With --wine-vehicle EXE the Windows program takes the vehicle's place under Wine (run it in
# tools/with-wine-session.sh), playing into the wave-out device "to_station" and recording
# the wave-in device "Monitor of to_vehicle" of the same server. Exits 77 when QUORVEL_CLI
# does not exist.
# With --measure it also measures the loop's own latency (a telegram played into one sink,
# timed at the other side's decoder), sets it against the acknowledgement delays, and times
# both roles from a typed command to keying, read back from a real rigctld of each role.
# Usage: tools/link-loop/link-loop.sh [--wine-vehicle EXE] [--measure] QUORVEL_CLI
#            [HANDSHAKES [ACK_DELAY_MS]]
set -euo pipefail
wine_vehicle=
measure=0
while [ $# -gt 0 ]; do
    case "$1" in
        --wine-vehicle)
            wine_vehicle=$2
            shift 2
            ;;
        --measure)
            measure=1
            shift
            ;;
        *) break ;;
    esac
done
cli=$1
# 77: skipped, for a test run in which the native program was not built.
[ -x "$cli" ] || { echo "link-loop: no program at $cli" >&2; exit 77; }
count=${2:-3}
delay=${3:-100}
# Wine's sound path loses a piece of a sound now and then on a busy machine (its PlaySound as
# much as a wave-out device of its own): there the vehicle repeats soon, as a unit does, and
# every status must end acknowledged, however many sendings it took.
if [ -n "$wine_vehicle" ]; then
    vehicle=(wine "$wine_vehicle")
    vehicle_devices=(--device "Monitor of to_vehicle" --play-device to_station)
    acked_args="--ack-timeout 0.4 --retry-interval 0.4"
    acked_gap=2.5
else
    vehicle=("$cli")
    vehicle_devices=(--device vehicle_in --play-device vehicle_out)
    acked_args=
    acked_gap=0.8
fi
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/xdg HOME=$work
mkdir -m 700 "$XDG_RUNTIME_DIR"
export PULSE_SERVER=unix:$work/pulse.sock
pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
    --disallow-exit -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" \
    -L "module-null-sink sink_name=to_vehicle norewinds=1 sink_properties=device.description=to_vehicle" \
    -L "module-null-sink sink_name=to_station norewinds=1 sink_properties=device.description=to_station" \
    -L "module-null-sink sink_name=channel norewinds=1 sink_properties=device.description=channel" \
    -L "module-loopback source=to_vehicle.monitor sink=channel latency_msec=20" \
    -L "module-loopback source=to_station.monitor sink=channel latency_msec=20" \
    >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/pulse.sock" ] && break; sleep 0.05; done
cat >"$work/asound.conf" <<CONF
</usr/share/alsa/alsa.conf>
pcm.station_out { type pulse; device to_vehicle }
pcm.station_in { type pulse; device to_station.monitor }
pcm.vehicle_out { type pulse; device to_station }
pcm.vehicle_in { type pulse; device to_vehicle.monitor }
pcm.channel_in { type pulse; device channel.monitor }
CONF
export ALSA_CONFIG_PATH=$work/asound.conf

# start_station NAME STATION_ARGS: a station in the background, its output in NAME.station.
start_station() {
    # shellcheck disable=SC2086
    "$cli" station --device station_in --play-device station_out --ack-delay "$delay" \
        $2 </dev/null >"$work/$1.station" 2>&1 &
    station=$!
    pids+=("$station")
    sleep 1
}

# one_shot NAME STATION_ARGS STATUS_ARGS: status --await-ack against a station; its exit code
# in one_shot_rc, its output in NAME.vehicle.
one_shot() {
    start_station "$1" "$2"
    one_shot_rc=0
    # shellcheck disable=SC2086
    "${vehicle[@]}" status 3 --await-ack "${vehicle_devices[@]}" $3 \
        >"$work/$1.vehicle" 2>&1 || one_shot_rc=$?
    sleep 0.5
    kill -INT "$station"
    wait "$station" || true
}

# run_pair NAME STATION_ARGS VEHICLE_ARGS SECONDS_BETWEEN STATUSES...
run_pair() {
    local name=$1 station_args=$2 vehicle_args=$3 gap=$4
    shift 4
    mkfifo "$work/$name.in"
    # shellcheck disable=SC2086
    "$cli" station --device station_in --play-device station_out --ack-delay "$delay" \
        $station_args >"$work/$name.station" 2>&1 &
    local station=$!
    pids+=("$station")
    # shellcheck disable=SC2086
    "${vehicle[@]}" vehicle "${vehicle_devices[@]}" --ack-delay "$delay" \
        $vehicle_args <"$work/$name.in" >"$work/$name.vehicle" 2>&1 &
    local vehicle=$!
    pids+=("$vehicle")
    exec 3>"$work/$name.in"
    sleep 1
    for status in "$@"; do
        echo "$status" >&3
        sleep "$gap"
    done
    exec 3>&-
    kill -INT "$station" "$vehicle"
    wait "$station" "$vehicle" || true
}

# The moment now, in milliseconds since the epoch, with a fraction.
now_ms() { awk -v t="$EPOCHREALTIME" 'BEGIN {printf "%.3f", t * 1000}'; }

# The loop's own latency, without the link roles: PROBES telegrams played into to_vehicle by
# the player the roles use (that of status --await-ack, sending once and giving up at once),
# keyed through a rigctld with no lead and no tail, so that the keying marks the player's
# call and the release its return; each telegram is timed at the vehicle's capture by
# decode's wall clock. The sum of the call to the decoded start and the
# return to the decoded end is what the loop adds to an acknowledgement's delay as the
# vehicle measures it (its own sound's return to the answer's decoded start).
measure_latency() {
    local probes=10 port
    port=$(free_port)
    start_rigctld "$port"
    "$cli" decode --device vehicle_in --json --time utc >"$work/probe.decode" 2>&1 &
    local decoder=$!
    pids+=("$decoder")
    watch_rig "$port" "$work/probe.rig" &
    local watcher=$!
    pids+=("$watcher")
    sleep 1
    local i
    for i in $(seq "$probes"); do
        "$cli" status 3 --await-ack --device station_in --play-device station_out \
            --retries 0 --ack-timeout 0.05 --ptt "rigctld:127.0.0.1:$port" --ptt-lead 0 \
            --ptt-tail 0 >/dev/null || true
        sleep 0.4
    done
    sleep 0.5
    kill -INT "$decoder"
    kill "$watcher"
    wait "$decoder" "$watcher" || true
    grep '"type":"fms_status"' "$work/probe.decode" | grep -o '"time":"[^"]*"' | cut -d'"' -f4 |
        while read -r iso; do date -d "$iso" +%s.%N; done >"$work/probe.heard"
    awk '$2 == 1 {k = $1} $2 == 0 && k {print k, $1; k = 0}' "$work/probe.rig" >"$work/probe.keyed"
    paste -d' ' "$work/probe.keyed" "$work/probe.heard" | awk -v len="$((2499 * 1000 / 441))" \
        -v heard="$(wc -l <"$work/probe.heard")" -v probes="$probes" '
        NF == 3 { n++; call[n] = ($3 - $1) * 1000; ret[n] = ($3 - $2) * 1000 + len / 100 }
        function sort(a, m,   i, j, t) {
            for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t } }
        END {
            printf "loop latency (%d of %d probes heard):", heard, probes
            if (n == 0) { print " none"; print 0 > "/dev/stderr"; exit }
            sort(call, n); sort(ret, n); m1 = call[int((n + 1) / 2)]; m2 = ret[int((n + 1) / 2)]
            printf " player call to decoded start %.1f ms (%.1f to %.1f),", m1, call[1], call[n]
            printf " player return to decoded end %.1f ms (%.1f to %.1f); sum %.1f ms\n", m2, ret[1], ret[n], m1 + m2
            printf "%.1f\n", m1 + m2 > "/dev/stderr" }' 2>"$work/latency"
}

# watch_rig PORT FILE: the keying state of the rig on PORT, polled over TCP without a pause,
# one line "SECONDS STATE" in FILE for every change.
watch_rig() {
    local state last=
    exec 5<>"/dev/tcp/127.0.0.1/$1"
    while :; do
        printf 't\n' >&5
        read -r state <&5 || return 0
        [ "$state" = "$last" ] || echo "$EPOCHREALTIME $state" >>"$2"
        last=$state
    done
}

# The time from a line typed into a role to its transmitter keyed, read back from a rigctld of
# its own (the dummy radio) polled over TCP every few milliseconds; TRIALS lines per role.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
start_rigctld() {
    rigctld -m 1 -P RIG -T 127.0.0.1 -t "$1" >/dev/null 2>&1 &
    pids+=($!)
    local _
    for _ in $(seq 100); do (exec 5<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done
    return 1
}
# keyed_after PORT: waits until the rig on PORT is keyed (at most 5 s); prints the moment.
keyed_after() {
    local state
    exec 5<>"/dev/tcp/127.0.0.1/$1"
    local deadline=$((SECONDS + 5))
    while [ $SECONDS -lt $deadline ]; do
        printf 't\n' >&5
        read -r state <&5
        [ "$state" = 1 ] && { now_ms; exec 5>&-; return 0; }
    done
    exec 5>&-
    echo never
}
measure_keying() {
    local trials=5 station_port vehicle_port
    station_port=$(free_port)
    start_rigctld "$station_port"
    vehicle_port=$(free_port)
    start_rigctld "$vehicle_port"
    mkfifo "$work/keying.station.in" "$work/keying.vehicle.in"
    "$cli" station --device station_in --play-device station_out --ack-delay "$delay" \
        --ptt "rigctld:127.0.0.1:$station_port" <"$work/keying.station.in" \
        >"$work/keying.station" 2>&1 &
    local station=$!
    pids+=("$station")
    "${vehicle[@]}" vehicle "${vehicle_devices[@]}" --ack-delay "$delay" \
        --ptt "rigctld:127.0.0.1:$vehicle_port" <"$work/keying.vehicle.in" \
        >"$work/keying.vehicle" 2>&1 &
    local vehicle_pid=$!
    pids+=("$vehicle_pid")
    exec 3>"$work/keying.station.in" 4>"$work/keying.vehicle.in"
    sleep 1
    local i typed keyed role
    for role in vehicle station; do
        : >"$work/keying.$role.ms"
        for i in $(seq "$trials"); do
            typed=$(now_ms)
            if [ "$role" = vehicle ]; then
                echo 3 >&4
                keyed=$(keyed_after "$vehicle_port")
            else
                echo "status 6 --vehicle 7161 --to-vehicle" >&3
                keyed=$(keyed_after "$station_port")
            fi
            [ "$keyed" = never ] || awk -v a="$typed" -v b="$keyed" 'BEGIN {printf "%.1f\n", b - a}' \
                >>"$work/keying.$role.ms"
            sleep 1.5
        done
        sort -n "$work/keying.$role.ms" | awk -v role="$role" -v trials="$trials" \
            '{d[NR]=$1} END {printf "typed command to keying, %s: %d of %d keyed; min %.1f, median %.1f, max %.1f ms\n", \
            role, NR, trials, d[1], d[int((NR+1)/2)], d[NR]}'
    done
    exec 3>&- 4>&-
    kill -INT "$station" "$vehicle_pid"
    wait "$station" "$vehicle_pid" || true
}

statuses=()
for i in $(seq "$count"); do statuses+=("$(printf '%X' $((1 + i % 9)))"); done
report_args="--unit HRT-4711 --tester Bench"
# The Windows program takes Windows paths: its report is left out.
report_sides=(station)
vehicle_report=
if [ -z "$wine_vehicle" ]; then
    report_sides+=(vehicle)
    vehicle_report="--report $work/acked-vehicle.html $report_args"
fi
# The channel as a monitor receiver hears it, both directions in one: recorded while the
# handshakes run, then decoded from the file, which must pair every one of them.
arecord -q -D channel_in -f S16_LE -r 44100 -c 1 "$work/channel.wav" &
recorder=$!
pids+=("$recorder")
run_pair acked "--report $work/acked-station.html $report_args" "$acked_args $vehicle_report" \
    "$acked_gap" "${statuses[@]}"
kill -INT "$recorder"
wait "$recorder" || true

failures=0
fail() {
    echo "link-loop: $1" >&2
    failures=$((failures + 1))
}
vehicle_acks=$(grep -c '^status .* acknowledged after' "$work/acked.vehicle" || true)
vehicle_pairs=$(grep -c 'FMS handshake .* acknowledged after' "$work/acked.vehicle" || true)
station_pairs=$(grep -c 'FMS handshake .* acknowledged after' "$work/acked.station" || true)
repeats=$(grep -c 'FMS status .*zur Leitstelle.*  repeat [0-9]' "$work/acked.station" || true)
echo "handshakes sent $count, acknowledged at the vehicle $vehicle_acks," \
    "paired at the vehicle $vehicle_pairs and at the station $station_pairs;" \
    "repeats the station heard $repeats"
recorded_pairs=$("$cli" decode "$work/channel.wav" | grep -c 'FMS handshake .* acknowledged after' || true)
echo "decode of the channel's recording paired $recorded_pairs"
[ "$recorded_pairs" -ge "$count" ] || fail "the recording did not pair every handshake"
if [ -n "$wine_vehicle" ]; then
    [ "$vehicle_acks" -eq "$count" ] && [ "$vehicle_pairs" -ge "$count" ] &&
        [ "$station_pairs" -ge "$count" ] || fail "a handshake was not acknowledged or paired"
else
    [ "$vehicle_acks" -eq "$count" ] && [ "$vehicle_pairs" -eq "$count" ] &&
        [ "$station_pairs" -eq "$count" ] && [ "$repeats" -eq 0 ] || fail "a handshake was lost or repeated"
fi
# The delays the vehicle measured, from its telegram's end to the acknowledgement's start,
# and those the station measured, from the telegram's end as it heard it to its answer's
# start as it sent it.
delays() { sort -n | awk -v asked="$delay" -v who="$1" '{d[NR]=$1; s+=$1} END {if (NR) printf \
    "acknowledgement delay at the %s (asked %d ms): min %d, median %d, max %d, mean %.1f ms\n", \
    who, asked, d[1], d[int((NR+1)/2)], d[NR], s/NR}'; }
grep -o '^status .* acknowledged after [0-9]* ms' "$work/acked.vehicle" | awk '{print $5}' |
    delays vehicle | tee "$work/vehicle.delays"
grep -o 'FMS handshake .* acknowledged after [0-9]* ms' "$work/acked.station" |
    awk '{print $(NF-1)}' | delays station
# What the loop adds to each handshake: the vehicle's delay less the station's, the same
# answer timed by each program's own clock.
paste -d' ' <(grep -o '^status .* acknowledged after [0-9]* ms' "$work/acked.vehicle" | awk '{print $5}') \
    <(grep -o 'FMS handshake .* acknowledged after [0-9]* ms' "$work/acked.station" | awk '{print $(NF-1)}') |
    awk -v asked="$delay" 'NF == 2 {n++; add[n] = $1 - $2; off[n] = $2 - asked; if (off[n] < 0) off[n] = -off[n]; if (off[n] <= 10) ok++}
        END {if (!n) exit; for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (add[j] < add[i]) {t = add[i]; add[i] = add[j]; add[j] = t}
             printf "the loop adds (vehicle less station): min %d, median %d, max %d ms; the station answered within 10 ms of the asked %d ms %d of %d times\n", \
             add[1], add[int((n + 1) / 2)], add[n], asked, ok, n}'
[ "$measure" -eq 0 ] || measure_latency

# The session's report of each side: written whole when the session ended, with a block for
# every message heard or sent and for every handshake.
for side in "${report_sides[@]}"; do
    page=$work/acked-$side.html
    blocks=$(grep -c '<section class="block"' "$page" || true)
    handshakes=$(grep -o '<h2>[0-9]*\. Handshake at' "$page" | wc -l)
    messages=$(grep -c '^[0-9.]* s  FMS status' "$work/acked.$side" || true)
    echo "report of the $side: $blocks blocks, $handshakes of them handshakes ($messages messages printed)"
    if [ -n "${LINK_LOOP_REPORTS:-}" ]; then cp "$page" "$LINK_LOOP_REPORTS/"; fi
    tail -c 8 "$page" | grep -q '</html>' || failures=$((failures + 1))
    grep -q 'HRT-4711' "$page" || failures=$((failures + 1))
    [ "$handshakes" -ge "$count" ] && [ "$blocks" -eq $((messages + handshakes)) ] ||
        failures=$((failures + 1))
done
# A session killed outright leaves no page, not half of one.
"$cli" station --device station_in --play-device station_out --report "$work/killed.html" \
    </dev/null >/dev/null 2>&1 &
killed=$!
pids+=("$killed")
sleep 1
kill -KILL "$killed"
wait "$killed" 2>/dev/null || true
if compgen -G "$work/killed.html*" >/dev/null; then
    echo "a killed session left $(ls "$work"/killed.html*)"
    failures=$((failures + 1))
fi

# Against a station that answers nothing: the first sending and --retries repeats, each
# --retry-interval (0.8 s +-25 %) after the end of the one before.
run_pair unanswered "--ack none" "--retries 2 --ack-timeout 0.3 --retry-interval 0.8" 4.5 3
repeats=$(grep -c 'FMS status 3 .*zur Leitstelle' "$work/unanswered.station" || true)
echo "against --ack none: the station heard $repeats sendings (1 and 2 repeats expected)"
grep -o 'intervals [0-9., s]*' "$work/unanswered.station" | tail -1 | tr -d 's,' |
    awk '{printf "  end to start:"; for (i = 2; i <= NF; i++) printf " %.3f s", $i - 2499 / 44100;
          print " (0.600 to 1.000 s allowed)"}' || true
grep -q 'status 3 not acknowledged after 3 attempts' "$work/unanswered.vehicle" ||
    fail "the vehicle did not give up after 3 attempts"
[ -n "$wine_vehicle" ] || [ "$repeats" -eq 3 ] || fail "the station did not hear 3 sendings"

# The one-shot of a vehicle, status --await-ack: acknowledged, then against --ack none.
one_shot await_acked "" ""
echo "status 3 --await-ack against the station: exit $one_shot_rc," \
    "$(grep -o 'acknowledged after [0-9]* ms' "$work/await_acked.vehicle" | head -1)"
[ "$one_shot_rc" -eq 0 ] || fail "the one-shot was not acknowledged"
grep -q '^status 3 acknowledged after [0-9]* ms' "$work/await_acked.vehicle" ||
    fail "the one-shot printed no delay"
one_shot await_unanswered "--ack none" "--retries 2 --ack-timeout 0.3 --retry-interval 0.8"
repeats=$(grep -c 'FMS status 3 .*zur Leitstelle' "$work/await_unanswered.station" || true)
echo "status 3 --await-ack against --ack none: exit $one_shot_rc, the station heard $repeats sendings"
grep -o 'intervals [0-9., s]*' "$work/await_unanswered.station" | tail -1 || true
[ "$one_shot_rc" -eq 1 ] && { [ -n "$wine_vehicle" ] || [ "$repeats" -eq 3 ]; } ||
    fail "the one-shot against --ack none: no exit 1, or not 3 sendings heard"
grep -q 'status 3 not acknowledged after 3 attempts' "$work/await_unanswered.vehicle" ||
    fail "the one-shot did not give up after 3 attempts"
[ "$measure" -eq 0 ] || measure_keying
if [ "$failures" -gt 0 ]; then
    for f in "$work"/*.station "$work"/*.vehicle; do echo "== $f"; head -40 "$f"; done >&2
    exit 1
fi
