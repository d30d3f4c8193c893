#!/usr/bin/env bash
# Installs, on Debian 12, whatever the build, the tests and the panel under Wine need and
# the machine does not have yet. Safe to run again: it does nothing when all is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libasound2-dev alsa-utils
    mingw-w64 g++-mingw-w64-i686 wine wine32:i386
    xvfb x11-utils imagemagick
    pulseaudio pulseaudio-utils sox
    clang libclang-rt-14-dev
    python3 python3-numpy
    multimon-ng
    nsis zip lintian man-db groff-base bash-completion dpkg-dev fakeroot
    stress-ng
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
