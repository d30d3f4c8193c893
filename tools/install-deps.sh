#!/usr/bin/env bash
# tools/install-deps.sh [--native]
#
# Installs, on Debian 12, whatever the build, the tests and the panel under Wine need and
# the machine does not have yet; with --native only what the native and fuzz suites need
# (no Wine, no i386 architecture). Safe to run again: it does nothing when all is there.
set -euo pipefail

native_packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libasound2-dev alsa-utils
    libhamlib-utils pulseaudio libasound2-plugins
    libmosquitto-dev mosquitto mosquitto-clients openssl
    sox
    clang libclang-rt-14-dev clang-format
    python3 python3-numpy
    bc time
    graphviz
    multimon-ng espeak-ng
    chromium poppler-utils
    zip lintian man-db groff-base bash-completion dpkg-dev fakeroot
)
windows_packages=(
    mingw-w64 g++-mingw-w64-i686 wine wine32:i386
    xvfb x11-utils imagemagick
    pulseaudio pulseaudio-utils
    nsis
    stress-ng
)

packages=("${native_packages[@]}")
case "${1:-}" in
    "") packages+=("${windows_packages[@]}") ;;
    --native) ;;
    *)
        echo "usage: $0 [--native]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *":i386 "* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
