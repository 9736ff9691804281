#!/usr/bin/env bash
# Builds the Debian package of the game on a Debian 12 machine:
#   scripts/make-deb.sh          -> build-deb/quorvex_VERSION_ARCH.deb
# It installs what the build needs first (scripts/install-deps.sh), builds
# the programs, pictures, sounds and icons without the tests in build-deb/,
# and packs them with CPack. Install the package with
#   sudo apt install ./build-deb/quorvex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF \
  "${launcher[@]}"
cmake --build build-deb
(cd build-deb && cpack -G DEB)
ls build-deb/quorvex_*.deb
