#!/usr/bin/env bash
# tools/with-wine-session.sh COMMAND...
#
# Runs COMMAND with what the Windows build's tests need: a virtual X display, a 32-bit Wine
# prefix (build/wineprefix) with the fonts and a virtual desktop, a resident wineserver and a
# PulseAudio server whose only sink is a null sink ("nullsink"; its monitor source
# "nullsink.monitor" records what is played). Everything started here is stopped again by
# its PID, and the script returns COMMAND's exit code.
#
# The prefix and the session's files live in build/, or in QUORVEL_WINE_STATE when that is
# set: sessions with different places run side by side, each with its own display.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
state=${QUORVEL_WINE_STATE:-$root/build}
session=$state/wine-session
mkdir -p "$session"

export WINEPREFIX=$state/wineprefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=$session/xdg
export PULSE_SERVER=unix:$session/pulse.sock
# The audio test records from the null sink's monitor through this variable.
export QUORVEL_PULSE_MONITOR=nullsink.monitor
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

# One session per prefix at a time: two wineservers on one prefix would fight.
exec 9>"$state/wineprefix.lock"
flock 9

pids=()
wineserver_started=0
stop_session() {
    local status=$?
    if [ "$wineserver_started" -eq 1 ]; then wineserver -k 2>/dev/null || true; fi
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    exit "$status"
}
trap stop_session EXIT
trap 'exit 130' INT TERM

# Polls COMMAND... every 20 ms until it succeeds; fails after $1 seconds.
wait_until() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || { echo "with-wine-session: timed out: $*" >&2; return 1; }
        sleep 0.02
    done
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
rm -f "$session/display"
Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp \
    8>"$session/display" 2>"$session/xvfb.log" 9>&- &
pids+=($!)
wait_until 30 test -s "$session/display"
export DISPLAY=:$(head -n1 "$session/display")

pulse_socket=${PULSE_SERVER#unix:}
rm -f "$pulse_socket"
pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
    --disallow-exit --disallow-module-loading=no \
    -L "module-null-sink sink_name=nullsink norewinds=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_socket" \
    >"$session/pulseaudio.log" 2>&1 9>&- &
pids+=($!)

# Our own resident server, started in the foreground so that its PID is ours to stop;
# every Wine program of the session uses it and starts in a few hundredths of a second.
wineserver_pid=
start_wineserver() {
    mkdir -p "$WINEPREFIX"
    wineserver -f -p 9>&- &
    wineserver_pid=$!
    pids+=("$wineserver_pid")
    wineserver_started=1
}
# A prefix is only used once its set-up has run to the end. The set-up runs on a server of
# its own that ends when the last program has, having saved the registry (-w waits).
ready_mark=$WINEPREFIX/.quorvel-ready
if [ ! -e "$ready_mark" ]; then
    rm -rf "$WINEPREFIX"
    wineboot --init >"$session/wineboot.log" 2>&1 9>&-
    # Debian's Wine does not search its own font directory; without the copies "MS Sans
    # Serif" falls back to another face and the dialogs get the wrong size.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    # A virtual desktop gives the windows captions, a taskbar and a notification area.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    wineserver -w
    grep -q '"Default"="1024x768"' "$WINEPREFIX/user.reg" ||
        { echo "with-wine-session: the desktop settings were not saved" >&2; exit 1; }
    touch "$ready_mark"
fi
start_wineserver

wait_until 30 pactl info

# A resident Wine program, waiting on a pipe that this script holds open, keeps Wine's
# services and the virtual desktop running for the whole session. Started here with their
# output going nowhere, they never hold on to a pipe of COMMAND's (CTest would wait for them
# until its timeout).
rm -f "$session/keeper.fifo"
mkfifo "$session/keeper.fifo"
exec 7<>"$session/keeper.fifo"
wine cmd <&7 >/dev/null 2>&1 9>&- &
pids+=($!)
wine explorer /desktop=Default,1024x768 >/dev/null 2>&1 9>&- 7>&- &
pids+=($!)
# Both start in the background, so COMMAND waits until Wine's services and the desktop are
# up: a program of COMMAND's that came first would start them itself, and they would
# inherit its output pipe. A program's start waits for the services; the desktop is a window.
wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- 7>&-
desktop_shown() { xwininfo -root -tree -display "$DISPLAY" | grep -q '"Default - Wine desktop"'; }
wait_until 60 desktop_shown

# In the background, so that a signal to this script is handled at once: the trap then
# ends the command and everything else.
"$@" 9>&- 7>&- &
command_pid=$!
pids+=("$command_pid")
set +e
wait "$command_pid"
status=$?
set -e
unset 'pids[-1]'
exit "$status"
