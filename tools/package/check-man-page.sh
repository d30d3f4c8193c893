#!/usr/bin/env bash
# Checks the manual page against the program: every command, option and positional argument
# that the --help of quorvel-cli and of each of its commands lists appears in the page, every
# signal family it sends and decodes (FMS, each five-tone standard of --tones, siren double
# tones, POCSAG) is named both in the first line of its --help and in the page's NAME, every
# exit code of cli/command_line.h is an entry of EXIT STATUS, and man renders the page
# without a warning: every section at 80 columns, its running text filled (no line of the
# roff source begins with a blank, which would break the line before it).
# Usage: tools/package/check-man-page.sh QUORVEL_CLI PAGE   (PAGE as roff, or gzipped)
set -euo pipefail
cd "$(dirname "$0")/../.."

cli=$1
page=$2
roff=$(zcat -f "$page")
# The page's words without the roff escapes around them.
text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\e/\\/g' -e 's/\\&//g' <<<"$roff")
failures=0

# The names of the entries of the help's lists: "  -o,--output FILE  ..." gives -o and --output.
entry_names() {  # HELP_TEXT LIST
    awk -v list="$2" '/^[^ ]/ { inside = ($0 == list); next }
                      inside && /^  [^ ]/ { n = split($1, names, ","); for (i = 1; i <= n; ++i) print names[i] }' <<<"$1"
}

check_command() {  # COMMAND_WORDS...
    local help
    help=$("$cli" "$@" --help)
    local name
    for name in $(entry_names "$help" "Options:") $(entry_names "$help" "Positionals:") \
                $(entry_names "$help" "Subcommands:"); do
        local pattern
        pattern=$(sed 's/[][\.*^$]/\\&/g' <<<"$name")
        if ! grep -qE -- "(^|[^-[:alnum:]])${pattern}([^-[:alnum:]]|$)" <<<"$text"; then
            echo "quorvel-cli $* --help lists $name, the manual page does not" >&2
            failures=$((failures + 1))
        fi
    done
    local command
    for command in $(entry_names "$help" "Subcommands:"); do check_command "$@" "$command"; done
}
check_command

description=$("$cli" --help | head -n 1)
name_section=$(awk '/^\.SH / { inside = ($0 == ".SH NAME"); next } inside { print }' <<<"$text")
standards=$("$cli" decode --help | sed -n 's/.*--tones STANDARD:{\([^}]*\)}.*/\1/p' | tr ',' ' ')
[ -n "$standards" ] || { echo "no five-tone standards in decode --help" >&2; failures=$((failures + 1)); }
for family in FMS $standards "siren double tones" POCSAG; do
    for place in description name_section; do
        if ! grep -qw -- "$family" <<<"${!place}"; then
            echo "the $place does not name $family" >&2
            failures=$((failures + 1))
        fi
    done
done

exit_entries=$(awk '/^\.SH / { inside = ($0 == ".SH EXIT STATUS"); next }
                    inside && previous == ".TP" { print }
                    { previous = $0 }' <<<"$roff")
for code in $(sed -n 's/.*constexpr int kExit[A-Za-z]* = \([0-9][0-9]*\);.*/\1/p' cli/command_line.h); do
    if ! grep -qx "$code" <<<"$exit_entries"; then
        echo "exit code $code is not documented under EXIT STATUS" >&2
        failures=$((failures + 1))
    fi
done

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "man warns about the page:" >&2
    echo "$warnings" >&2
    failures=$((failures + 1))
fi

blank_led=$(grep -n '^[[:blank:]]' <<<"$roff" || true)
if [ -n "$blank_led" ]; then
    echo "lines of the roff source begin with a blank, breaking the filled text:" >&2
    echo "$blank_led" >&2
    failures=$((failures + 1))
fi
# Rendered without the examples (shown as they are): a line of running text that would have
# taken the next line's first word within 78 columns is a break that filling should not leave
# (a line indented further by more than two is a term's description).
rendered=$(sed '/^\.nf$/,/^\.fi$/d' <<<"$roff" | LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -P cat -l - 2>/dev/null)
ragged=$(awk 'function indent(line) { match(line, /^ */); return RLENGTH }
              previous != "" && $0 != "" && indent($0) <= indent(previous) + 2 &&
                  length(previous) + 1 + length($1) <= 78 { print previous }
              { previous = $0 }' <<<"$rendered")
if [ -n "$ragged" ]; then
    echo "man breaks running text early at 80 columns after:" >&2
    echo "$ragged" >&2
    failures=$((failures + 1))
fi
while IFS= read -r section; do
    if ! grep -qxF -- "$section" <<<"$rendered"; then
        echo "the section $section is not rendered" >&2
        failures=$((failures + 1))
    fi
done < <(sed -n 's/^\.SH //p' <<<"$text")

[ "$failures" -eq 0 ] && echo "the manual page covers quorvel-cli's help and exit codes"
[ "$failures" -eq 0 ]
