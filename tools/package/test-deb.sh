#!/usr/bin/env bash
# Builds the Debian package quorvel-cli, checks it with lintian, installs it into this system,
# uses what it installed (the program, the manual page, the bash completion) and removes it
# again, checking that nothing of it is left. Needs root (or sudo) for dpkg.
set -euo pipefail
cd "$(dirname "$0")/../.."

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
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

if dpkg-query -W quorvel-cli >/dev/null 2>&1; then
    echo "quorvel-cli is installed already; not touching it" >&2
    exit 1
fi
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then "${sudo[@]}" dpkg -r quorvel-cli >/dev/null || true; fi
}
trap cleanup EXIT

"${sudo[@]}" dpkg -i "$deb"
installed=1
files=$(dpkg -L quorvel-cli)

[ "$(/usr/bin/quorvel-cli --version)" = "quorvel-cli $version" ]
page=$(man -w quorvel-cli)
[ "$page" = /usr/share/man/man1/quorvel-cli.1.gz ]
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q "EXIT STATUS"
tools/package/check-man-page.sh /usr/bin/quorvel-cli "$page"
PATH=/usr/bin:$PATH tools/package/check-completion.sh installed

"${sudo[@]}" dpkg -r quorvel-cli
installed=0
if dpkg-query -W -f='${Status}' quorvel-cli 2>/dev/null | grep -q installed; then
    echo "quorvel-cli is still installed" >&2
    exit 1
fi
left=0
while IFS= read -r file; do
    if [ -f "$file" ] || [ -L "$file" ]; then
        echo "left behind: $file" >&2
        left=1
    fi
done <<<"$files"
[ "$left" -eq 0 ]
echo "the package $deb was built, installed, used and removed"
