#!/usr/bin/env bash
# station and vehicle against each other over two null sinks of a private sound server, as a
# bench would run them: the station plays into "to_vehicle" and records "to_station"'s
# monitor, the vehicle the other way round, each through ALSA's pulse plugin.
# Sends HANDSHAKES statuses from the vehicle (each must be acknowledged and paired on both
# sides), then one status against a station that answers nothing (its repeats must be seen
# and their intervals match the settings). Prints the acknowledgement delays and the repeats'
# intervals; exits 1 when a handshake was lost.
# With --wine-vehicle EXE the Windows program takes the vehicle's place under Wine (run it in
# tools/with-wine-session.sh), playing into the wave-out device "to_station" and recording
# the wave-in device "Monitor of to_vehicle" of the same server. Exits 77 when QUORVEL_CLI
# does not exist.
# Usage: tools/link-loop/link-loop.sh [--wine-vehicle EXE] QUORVEL_CLI [HANDSHAKES [ACK_DELAY_MS]]
set -euo pipefail
wine_vehicle=
if [ "${1:-}" = --wine-vehicle ]; then
    wine_vehicle=$2
    shift 2
fi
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
    >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/pulse.sock" ] && break; sleep 0.05; done
cat >"$work/asound.conf" <<CONF
</usr/share/alsa/alsa.conf>
pcm.station_out { type pulse; device to_vehicle }
pcm.station_in { type pulse; device to_station.monitor }
pcm.vehicle_out { type pulse; device to_station }
pcm.vehicle_in { type pulse; device to_vehicle.monitor }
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

statuses=()
for i in $(seq "$count"); do statuses+=("$(printf '%X' $((1 + i % 9)))"); done
run_pair acked "" "$acked_args" "$acked_gap" "${statuses[@]}"

failures=0
vehicle_acks=$(grep -c '^status .* acknowledged after' "$work/acked.vehicle" || true)
vehicle_pairs=$(grep -c 'FMS handshake .* acknowledged after' "$work/acked.vehicle" || true)
station_pairs=$(grep -c 'FMS handshake .* acknowledged after' "$work/acked.station" || true)
repeats=$(grep -c 'FMS status .*zur Leitstelle.*  repeat [0-9]' "$work/acked.station" || true)
echo "handshakes sent $count, acknowledged at the vehicle $vehicle_acks," \
    "paired at the vehicle $vehicle_pairs and at the station $station_pairs;" \
    "repeats the station heard $repeats"
if [ -n "$wine_vehicle" ]; then
    [ "$vehicle_acks" -eq "$count" ] && [ "$vehicle_pairs" -ge "$count" ] &&
        [ "$station_pairs" -ge "$count" ] || failures=$((failures + 1))
else
    [ "$vehicle_acks" -eq "$count" ] && [ "$vehicle_pairs" -eq "$count" ] &&
        [ "$station_pairs" -eq "$count" ] && [ "$repeats" -eq 0 ] || failures=$((failures + 1))
fi
# The delays the vehicle measured, from its telegram's end to the acknowledgement's start.
grep -o '^status .* acknowledged after [0-9]* ms' "$work/acked.vehicle" | awk '{print $5}' |
    sort -n | awk -v asked="$delay" '{d[NR]=$1; s+=$1} END {if (NR) printf \
    "acknowledgement delay (asked %d ms): min %d, median %d, max %d, mean %.1f ms\n", \
    asked, d[1], d[int((NR+1)/2)], d[NR], s/NR}'

# Against a station that answers nothing: the first sending and --retries repeats.
run_pair unanswered "--ack none" "--retries 2 --ack-timeout 0.3 --retry-interval 0.8" 4.5 3
repeats=$(grep -c 'FMS status 3 .*zur Leitstelle' "$work/unanswered.station" || true)
echo "against --ack none: the station heard $repeats sendings (1 and 2 repeats expected)"
grep -o 'intervals [0-9., s]*' "$work/unanswered.station" | tail -1 || true
grep -q 'status 3 not acknowledged after 3 attempts' "$work/unanswered.vehicle" ||
    failures=$((failures + 1))
[ -n "$wine_vehicle" ] || [ "$repeats" -eq 3 ] || failures=$((failures + 1))

# The one-shot of a vehicle, status --await-ack: acknowledged, then against --ack none.
one_shot await_acked "" ""
echo "status 3 --await-ack against the station: exit $one_shot_rc," \
    "$(grep -o 'acknowledged after [0-9]* ms' "$work/await_acked.vehicle" | head -1)"
[ "$one_shot_rc" -eq 0 ] || failures=$((failures + 1))
grep -q '^status 3 acknowledged after [0-9]* ms' "$work/await_acked.vehicle" ||
    failures=$((failures + 1))
one_shot await_unanswered "--ack none" "--retries 2 --ack-timeout 0.3 --retry-interval 0.8"
repeats=$(grep -c 'FMS status 3 .*zur Leitstelle' "$work/await_unanswered.station" || true)
echo "status 3 --await-ack against --ack none: exit $one_shot_rc, the station heard $repeats sendings"
grep -o 'intervals [0-9., s]*' "$work/await_unanswered.station" | tail -1 || true
[ "$one_shot_rc" -eq 1 ] && { [ -n "$wine_vehicle" ] || [ "$repeats" -eq 3 ]; } ||
    failures=$((failures + 1))
grep -q 'status 3 not acknowledged after 3 attempts' "$work/await_unanswered.vehicle" ||
    failures=$((failures + 1))
if [ "$failures" -gt 0 ]; then
    for f in "$work"/*.station "$work"/*.vehicle; do echo "== $f"; head -40 "$f"; done >&2
    exit 1
fi
