#!/bin/sh
# Unix-side chores of the fault tests, which Wine starts as a Unix program. Each writes
# OUT.done when it has finished; OUT holds "ok", or "skip: why" when the chore needs root.
#   fault-helper.sh tmpfs OUT DIR SIZE         mounts a tmpfs of SIZE bytes on DIR
#   fault-helper.sh fill OUT DIR               fills the file system of DIR to the last byte
#   fault-helper.sh resize OUT DIR SIZE        gives the tmpfs on DIR a new size
#   fault-helper.sh read-only OUT PATH         binds PATH (a file or a directory) read-only
#                                              onto itself: not writable even for root
#   fault-helper.sh unmount OUT PATH           undoes the mount on PATH
#   fault-helper.sh pulse OUT DIR SOCKET SECONDS [vanish]
#                                              runs a PulseAudio server with a null sink on
#                                              SOCKET until DIR/stop appears, or for SECONDS
#                                              at most (a driver that died leaves no stop
#                                              file); with "vanish" it ends itself as soon as
#                                              a stream plays. Writes DIR/vanished when it
#                                              has ended.
#   fault-helper.sh figures OUT NAME ENTRY     the Unix figures of the Wine process of the
#                                              program NAME (the end of its first argument)
#                                              whose environment holds the entry ENTRY: its
#                                              anonymous resident memory in KiB and its open
#                                              files, as "KIB FILES"
# Anything else goes to the panel driver's helper (screenshot, record).
set -u
command=$1
out=$2

needs_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "skip: mounting needs root" >"$out"
        touch "$out.done"
        exit 0
    fi
}

# Polls the command every 20 ms for at most 30 s.
wait_for() {
    tries=0
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 1500 ] || return 1
        sleep 0.02
    done
}

report() {
    if [ "$1" -eq 0 ]; then echo ok >"$out"; else echo "failed: $command" >"$out"; fi
    touch "$out.done"
}

rm -f "$out" "$out.done"
case "$command" in
tmpfs)
    needs_root
    mount -t tmpfs -o "size=$4,mode=0777" quorvel-fault "$3"
    report $?
    ;;
fill)
    # tmpfs counts whole pages; dd stops with ENOSPC once the last one is taken.
    dd if=/dev/zero of="$3/filler" bs=4096 2>/dev/null
    [ "$(df --output=avail "$3" | tail -n1)" -eq 0 ]
    report $?
    ;;
resize)
    needs_root
    mount -o "remount,size=$4" "$3"
    report $?
    ;;
read-only)
    needs_root
    mount --bind "$3" "$3" && mount -o remount,bind,ro "$3"
    report $?
    ;;
unmount)
    needs_root
    umount -l "$3"
    report $?
    ;;
pulse)
    dir=$3
    socket=$4
    rm -f "$dir/stop" "$dir/vanished" "$socket"
    mkdir -m 700 -p "$dir/xdg"
    export XDG_RUNTIME_DIR="$dir/xdg" PULSE_SERVER="unix:$socket"
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
        --disallow-exit -L "module-null-sink sink_name=nullsink rate=44100" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        >"$dir/pulseaudio.log" 2>&1 &
    server=$!
    if wait_for pactl info; then
        echo ok >"$out"
    else
        echo "failed: the sound server did not answer" >"$out"
        touch "$dir/stop"
    fi
    touch "$out.done"
    deadline=$(($(date +%s) + $5))
    until [ -e "$dir/stop" ] || [ "$(date +%s)" -ge "$deadline" ]; do
        if [ "${6:-}" = vanish ] && [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; then
            break
        fi
        sleep 0.02
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -f "$socket"
    touch "$dir/vanished"
    ;;
figures)
    echo "failed: no such process" >"$out"
    for process in /proc/[0-9]*; do
        program=$({ tr '\0' '\n' <"$process/cmdline"; } 2>/dev/null | head -n1)
        case "$program" in *"$3") ;; *) continue ;; esac
        { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qxF -- "$4" || continue
        memory=$(awk '/^RssAnon:/ { print $2 }' "$process/status")
        files=$(ls "$process/fd" | wc -l)
        echo "$memory $files" >"$out"
        break
    done
    touch "$out.done"
    ;;
*)
    exec sh "$(dirname "$0")/../unix-helper.sh" "$@"
    ;;
esac
