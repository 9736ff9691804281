#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building, playing and
# testing Quorvex need, when they are missing. Run as root (or with sudo).
#   scripts/install-deps.sh [--package]
# --package adds what making the Debian packages needs besides the build
# (scripts/make-deb.sh): lintian, which checks them.
set -euo pipefail

packages=(
  cmake ninja-build g++          # the build
  clang libclang-rt-14-dev       # the fuzz targets (libFuzzer, sanitizers)
  qt6-base-dev                   # Qt 6: Core, Gui, Widgets, Network, Test
  libsodium-dev pkg-config       # the saved lobby password: authenticated encryption
  fonts-dejavu-core              # the font of the players' names over the level
  libgtest-dev libgmock-dev      # the test suite
  libbenchmark-dev               # the benchmarks
  liblua5.4-dev                  # the benchmarks' yardstick: the interpreter is timed against Lua 5.4
  xvfb xauth                     # a virtual display where there is none
  qt6-translations-l10n          # Qt's standard dialogs (open file, message boxes) in Russian
  python3                        # the campaign generators and the checks of the data files
  qt6-multimedia-dev             # the sound effects (Qt Multimedia)
  libsdl2-dev                    # game controllers (SDL's controller interface)
  desktop-file-utils appstream   # checking the installed desktop entry and metadata
  dpkg-dev file                  # CPack's Debian package (dpkg-shlibdeps finds its dependencies)
  systemd                        # systemd-analyze verify checks the servers' template unit
)
if [ "${1:-}" = "--package" ]; then
  packages+=(lintian)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
