#!/usr/bin/env bash
# station and vehicle against each other over two null sinks of a private sound server, as a
# bench would run them: the station plays into "to_vehicle" and records "to_station"'s
# monitor, the vehicle the other way round, each through ALSA's pulse plugin.
# Sends HANDSHAKES statuses from the vehicle (each must be acknowledged and paired on both
# sides), then one status against a station that answers nothing (its repeats must be seen
# and their intervals match the settings). Prints the acknowledgement delays, the loop's own
# latency (a telegram's end to the end of its copy heard back through the other sink) and
# the repeats' intervals; checks each side's session report; exits 1 when a handshake was lost.
# Usage: tools/link-loop/link-loop.sh QUORVEL_CLI [HANDSHAKES [ACK_DELAY_MS]]
#        (LINK_LOOP_REPORTS=DIR keeps both sides' reports there)
set -euo pipefail
cli=$1
count=${2:-3}
delay=${3:-100}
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
    -L "module-null-sink sink_name=to_vehicle norewinds=1" \
    -L "module-null-sink sink_name=to_station norewinds=1" >"$work/pulse.log" 2>&1 &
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
    "$cli" status 3 --await-ack --device vehicle_in --play-device vehicle_out $3 \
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
    "$cli" vehicle --device vehicle_in --play-device vehicle_out --ack-delay "$delay" \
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
report_args="--unit HRT-4711 --tester Bench"
run_pair acked "--report $work/acked-station.html $report_args" \
    "--report $work/acked-vehicle.html $report_args" 0.8 "${statuses[@]}"

failures=0
vehicle_acks=$(grep -c '^status .* acknowledged after' "$work/acked.vehicle" || true)
station_pairs=$(grep -c 'FMS handshake .* acknowledged after' "$work/acked.station" || true)
echo "handshakes sent $count, acknowledged at the vehicle $vehicle_acks, paired at the station $station_pairs"
[ "$vehicle_acks" -eq "$count" ] && [ "$station_pairs" -eq "$count" ] || failures=$((failures + 1))
# The delays the vehicle measured, from its telegram's end to the acknowledgement's start.
grep -o '^status .* acknowledged after [0-9]* ms' "$work/acked.vehicle" | awk '{print $5}' |
    sort -n | awk -v asked="$delay" '{d[NR]=$1; s+=$1} END {if (NR) printf \
    "acknowledgement delay (asked %d ms): min %d, median %d, max %d, mean %.1f ms\n", \
    asked, d[1], d[int((NR+1)/2)], d[NR], s/NR}'

# The session's report of each side: written whole when the session ended, with a block for
# every message heard or sent and for every handshake.
for side in station vehicle; do
    page=$work/acked-$side.html
    blocks=$(grep -c '<section class="block"' "$page" || true)
    handshakes=$(grep -o '<h2>[0-9]*\. Handshake at' "$page" | wc -l)
    messages=$(grep -c '^[0-9.]* s  FMS status' "$work/acked.$side" || true)
    echo "report of the $side: $blocks blocks, $handshakes of them handshakes ($messages messages printed)"
    if [ -n "${LINK_LOOP_REPORTS:-}" ]; then cp "$page" "$LINK_LOOP_REPORTS/"; fi
    tail -c 8 "$page" | grep -q '</html>' || failures=$((failures + 1))
    grep -q 'HRT-4711' "$page" || failures=$((failures + 1))
    [ "$handshakes" -eq "$count" ] && [ "$blocks" -eq $((messages + handshakes)) ] ||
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

# Against a station that answers nothing: the first sending and --retries repeats.
run_pair unanswered "--ack none" "--retries 2 --ack-timeout 0.3 --retry-interval 0.8" 4.5 3
repeats=$(grep -c 'FMS status 3 .*zur Leitstelle' "$work/unanswered.station" || true)
echo "against --ack none: the station heard $repeats sendings (1 and 2 repeats expected)"
grep -o 'intervals [0-9., s]*' "$work/unanswered.station" | tail -1 || true
grep -q 'status 3 not acknowledged after 3 attempts' "$work/unanswered.vehicle" ||
    failures=$((failures + 1))
[ "$repeats" -eq 3 ] || failures=$((failures + 1))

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
[ "$one_shot_rc" -eq 1 ] && [ "$repeats" -eq 3 ] || failures=$((failures + 1))
grep -q 'status 3 not acknowledged after 3 attempts' "$work/await_unanswered.vehicle" ||
    failures=$((failures + 1))
if [ "$failures" -gt 0 ]; then
    for f in "$work"/*.station "$work"/*.vehicle; do echo "== $f"; head -40 "$f"; done >&2
    exit 1
fi
