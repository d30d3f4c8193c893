#!/usr/bin/env bash
# Checks the bash completion of the quorvel-cli found first in PATH: it offers the commands,
# each command's options, the listed values of --format, --tones and --signals, and the
# capture devices for --device (of a stand-in arecord, so that the machine's do not matter).
# Usage: tools/package/check-completion.sh COMPLETION_FILE
#   COMPLETION_FILE  the script, or "installed" for the one bash-completion loads on demand
set -euo pipefail
completion=$1

devices=$(mktemp -d)
trap 'rm -rf "$devices"' EXIT
printf '%s\n' '#!/bin/sh' 'printf "default\n    Default ALSA device\nnull\n    Discard all samples\n"' \
    >"$devices/arecord"
chmod +x "$devices/arecord"

PATH=$devices:$PATH bash --norc --noprofile -s "$completion" <<'EOF_BASH'
set -u
source /usr/share/bash-completion/bash_completion
if [ "$1" = installed ]; then
    _completion_loader quorvel-cli
else
    source "$1"
fi
complete -p quorvel-cli | grep -q -- '-F _quorvel_cli' || { echo "no completion for quorvel-cli" >&2; exit 1; }

failures=0
# offers "EXPECTED WORDS" WORD...: completing the last WORD offers exactly these.
offers() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quorvel_cli quorvel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$expected" ]; then
        echo "completing [$*]: offered \"$got\", expected \"$expected\"" >&2
        failures=$((failures + 1))
    fi
}
commands=$(quorvel-cli --help | awk '/^[^ ]/ { inside = ($0 == "Subcommands:"); next } inside && /^  [^ ]/ { print $1 }' | xargs)
[ -n "$commands" ] || { echo "quorvel-cli lists no commands" >&2; exit 1; }
offers "$commands" quorvel-cli ""
offers "--help --version --list-devices" quorvel-cli --
offers "decode" quorvel-cli dec
offers "--no-bk --no-tki1 --no-tki2" quorvel-cli status 3 --no
offers "--format" quorvel-cli decode --form
offers "text json multimon" quorvel-cli decode --format ""
offers "multimon" quorvel-cli decode --format m
offers "$(quorvel-cli decode --help | sed -n 's/.*--tones STANDARD:{\([^}]*\)}.*/\1/p' | tr ',' ' ')" \
    quorvel-cli decode --tones ""
offers "fms five-tone siren pocsag" quorvel-cli decode --signals ""
offers "fms,five-tone" quorvel-cli decode --signals fms,f
offers "siren,fms siren,five-tone siren,pocsag" quorvel-cli decode --signals siren,
offers "default null" quorvel-cli decode --device ""
[ "$failures" -eq 0 ] && echo "the completion offers quorvel-cli's commands and options"
[ "$failures" -eq 0 ]
EOF_BASH
