#!/usr/bin/env bash
# tools/run-panel.sh: installs what is missing, builds the Windows program and opens the
# operator panel Quorvel.exe under Wine. With a display ($DISPLAY) the panel opens there and
# plays through the machine's own sound; the program writes TEMP.WAV into the current
# directory, as on Windows. Without a display it is shown in a virtual one, a screenshot is
# saved, and the script says where.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/install-deps.sh"
(cd "$root" && cmake --preset windows >/dev/null && cmake --build --preset windows -j6 --target Quorvel)
panel=$root/build/windows/ui/Quorvel.exe

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    # The session's prefix (fonts, virtual desktop) is made once by the session script.
    "$root/tools/with-wine-session.sh" true
    export WINEPREFIX=$root/build/wineprefix WINEARCH=win32 WINEDEBUG=-all
    exec wine "$panel"
fi

screenshot=$root/build/windows/panel-screenshot.png
export QUORVEL_PANEL=$panel QUORVEL_SCREENSHOT=$screenshot
"$root/tools/with-wine-session.sh" bash -c '
    wine "$QUORVEL_PANEL" >/dev/null 2>&1 &
    program=$!
    # The panel opens at the top left corner of the desktop; wait until its caption is drawn
    # there (the empty desktop is one colour).
    for _ in $(seq 300); do
        import -window root -crop 1x1+150+8 +repage "$QUORVEL_SCREENSHOT.part.png"
        colour=$(convert "$QUORVEL_SCREENSHOT.part.png" -format "%[pixel:p{0,0}]" info:)
        desktop=$(import -window root -crop 1x1+1000+400 +repage png:- |
                  convert png:- -format "%[pixel:p{0,0}]" info:)
        [ "$colour" != "$desktop" ] && break
        sleep 0.1
    done
    sleep 0.5
    import -window root "$QUORVEL_SCREENSHOT"
    rm -f "$QUORVEL_SCREENSHOT.part.png"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
'
echo "No display: the panel was shown in a virtual one. Screenshot: $screenshot"
