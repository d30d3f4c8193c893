#!/bin/sh
# Unix-side chores of the Windows test driver, which Wine starts as a Unix program:
#   unix-helper.sh screenshot OUT.png [WxH+X+Y]   screen (or a part) as PNG
#   unix-helper.sh record OUT.raw                   the null sink's monitor as s16le mono
#                                                   44.1 kHz, until OUT.raw.stop appears
#   unix-helper.sh recorder-state OUT OUT.raw       what the recorder of OUT.raw and the
#                                                   sound server are doing, into OUT
#   unix-helper.sh capturing OUT                    writes OUT once a program records from
#                                                   the sound server (at most 20 s)
#   unix-helper.sh silent OUT DIR EXE               starts EXE in DIR under Wine with no
#                                                   sound output at all
# Each writes OUT.done when it has finished, which the driver waits for.
set -u
command=$1
out=$2

case "$command" in
screenshot)
    if [ -n "${3:-}" ]; then
        import -window root -crop "$3" +repage "$out"
    else
        import -window root "$out"
    fi
    ;;
record)
    rm -f "$out" "$out.started" "$out.stop"
    parec -d "${QUORVEL_PULSE_MONITOR:-nullsink.monitor}" --format=s16le --rate=44100 \
        --channels=1 --latency-msec=20 >"$out" 2>"$out.log" &
    recorder=$!
    echo "$recorder" >"$out.pid"
    # The start of a sound is lost unless the recorder already receives.
    until [ -s "$out" ] || ! kill -0 "$recorder" 2>/dev/null; do sleep 0.01; done
    touch "$out.started"
    # A driver that died leaves no stop file: give up after two minutes.
    waited=0
    until [ -e "$out.stop" ] || ! kill -0 "$recorder" 2>/dev/null || [ "$waited" -ge 6000 ]; do
        sleep 0.02
        waited=$((waited + 1))
    done
    if [ -e "$out.stop" ]; then
        kill "$recorder" 2>/dev/null
        wait "$recorder" 2>/dev/null
    else
        wait "$recorder" 2>/dev/null
        echo "the recorder ended by itself, status $?" >>"$out.log"
        touch "$out.ended"
    fi
    ;;
recorder-state)
    raw=$3
    recorder=$(cat "$raw.pid" 2>/dev/null)
    {
        echo "at $(date -u +%T.%N), $(stat -c %s "$raw") bytes recorded, load $(cat /proc/loadavg)"
        ps -o pid,stat,wchan:24,etime,time,ni,cls,comm -p "$recorder"
        grep -E '^(State|voluntary|nonvoluntary)' "/proc/$recorder/status"
        echo "source outputs:"
        pactl list short source-outputs
        echo "sink inputs:"
        pactl list short sink-inputs
        echo "recorder's messages:"
        cat "$raw.log"
    } >"$out" 2>&1
    ;;
capturing)
    # Wine opens and closes a stream or two, for a few milliseconds each, to learn the
    # device's format before it opens the one it records with. Only that one is started (no
    # longer corked), and it stays.
    recording() { pactl list source-outputs 2>/dev/null | grep -q 'Corked: no'; }
    waited=0
    until recording && sleep 0.1 && recording; do
        [ "$waited" -ge 1000 ] && break
        sleep 0.02
        waited=$((waited + 1))
    done
    recording && touch "$out"
    ;;
silent)
    # Wine's audio drivers switched off, and no sound server to fall back on.
    (cd "$3" && PULSE_SERVER=unix:/nonexistent/pulse.sock \
        WINEDLLOVERRIDES="mscoree,mshtml=;winepulse.drv,winealsa.drv,wineoss.drv=d" \
        wine "$4" >/dev/null 2>&1 &)
    touch "$out"
    ;;
esac
touch "$out.done"
