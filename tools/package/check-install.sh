#!/usr/bin/env bash
# Checks that `cmake --install` of a Linux build puts quorvel-cli, its manual page and its
# bash completion where a prefix's man and bash-completion look for them, into a scratch
# prefix (nothing of the system is touched).
# Usage: tools/package/check-install.sh BUILD_DIRECTORY
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIRECTORY   (a configured and built Linux preset, e.g. build/debug)" >&2
    exit 2
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
failures=0
for file in bin/quorvel-cli share/man/man1/quorvel-cli.1.gz \
    share/bash-completion/completions/quorvel-cli; do
    if [ ! -s "$prefix/$file" ]; then
        echo "cmake --install did not install $file" >&2
        failures=$((failures + 1))
    fi
done
"$prefix/bin/quorvel-cli" --version | grep -q '^quorvel-cli ' || {
    echo "the installed quorvel-cli does not run" >&2
    failures=$((failures + 1))
}
[ "$(MANPATH=$prefix/share/man man -w quorvel-cli)" = "$prefix/share/man/man1/quorvel-cli.1.gz" ] || {
    echo "man does not find the installed page" >&2
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ] && echo "cmake --install puts quorvel-cli, its manual page and completion in place"
[ "$failures" -eq 0 ]
