#!/usr/bin/env bash
# Builds the Debian package quorvel-cli, checks it with lintian, unpacks it into a scratch root
# and uses what it holds there (the program, the manual page, the bash completion). The
# system's own packages are never touched: the test passes the same whether quorvel-cli is
# installed on this machine or not, and needs no root.
# Usage: tools/package/test-deb.sh   (JOBS=N sets the build's parallel jobs, default 6)
set -euo pipefail
if [ $# -ne 0 ]; then
    echo "usage: $0   (JOBS=N for the build's parallel jobs)" >&2
    exit 2
fi
cd "$(dirname "$0")/../.."
jobs=${JOBS:-6}

cmake --preset package
cmake --build --preset package -j "$jobs"
rm -f build/package/*.deb
(cd build/package && cpack)
deb=$(ls build/package/quorvel-cli_*.deb)
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$deb" = "build/package/quorvel-cli_${version}_$(dpkg --print-architecture).deb" ]

# Lintian: no errors and no warnings. The remaining notes are information only:
# - binary-has-unneeded-section .comment: the compiler's version note, which strip keeps;
# - spelling-error-in-binary Programm: German text of the program, not a misspelling.
tags=$(lintian --pedantic --display-info --suppress-tags binary-has-unneeded-section,spelling-error-in-binary "$deb" 2>/dev/null || true)
echo "$tags"
if grep -q '^[EWIP]:' <<<"$tags"; then
    echo "lintian reports tags that are not explained" >&2
    exit 1
fi

# The package holds exactly these files, at the places Debian's tools look for them.
expected="./usr/bin/quorvel-cli
./usr/share/bash-completion/completions/quorvel-cli
./usr/share/doc/quorvel-cli/changelog.gz
./usr/share/doc/quorvel-cli/copyright
./usr/share/man/man1/quorvel-cli.1.gz"
held=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
if [ "$held" != "$expected" ]; then
    echo "the package holds other files than expected:" >&2
    diff <(echo "$expected") <(echo "$held") >&2 || true
    exit 1
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
cli=$root/usr/bin/quorvel-cli

[ "$("$cli" --version)" = "quorvel-cli $version" ]
page=$(MANPATH=$root/usr/share/man man -w quorvel-cli)
[ "$page" = "$root/usr/share/man/man1/quorvel-cli.1.gz" ]
tools/package/check-man-page.sh "$cli" "$page"
# bash-completion loads the script on demand from the data directories it is given: only the
# scratch root's, so that an installed copy cannot stand in for it.
PATH=$root/usr/bin:$PATH XDG_DATA_DIRS=$root/usr/share BASH_COMPLETION_USER_DIR=$root/none \
    tools/package/check-completion.sh installed
echo "the package $deb was built, unpacked and used in a scratch root"
