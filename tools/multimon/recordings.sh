# Shared by the scripts of this folder: how a recording reaches multimon-ng. It hears raw
# signed 16-bit samples at 22050 Hz; sox converts without dither (-D), so that every run
# hears the same samples. multimon-ng reads them from a file, not a pipe: reading a pipe on a
# loaded machine it missed telegrams now and then.
# Options for multimon-ng itself (-f alpha, -C DE) come before the demodulators, ended by --.
multimon_hears() {  # WAVE_FILE [OPTION... --] DEMODULATOR...
    local file=$1
    shift
    local options=()
    if [[ " $* " == *" -- "* ]]; then
        while [ "$1" != -- ]; do options+=("$1"); shift; done
        shift
    fi
    local demodulators=()
    for demodulator in "$@"; do demodulators+=(-a "$demodulator"); done
    # The square POCSAG baseband overshoots in the resampler: 3 dB down keeps it in range.
    sox -D "$file" -t raw -r 22050 -e signed -b 16 -c 1 "$file.raw" vol -3dB
    multimon-ng -q -t raw "${options[@]}" "${demodulators[@]}" "$file.raw"
    rm -f "$file.raw"
}

hex_digits=(0 1 2 3 4 5 6 7 8 9 A B C D E F)
