#!/usr/bin/env bash
# Builds the Debian packages of the game on a Debian 12 machine:
#   scripts/make-deb.sh   -> build-deb/quorvex_VERSION_ARCH.deb        the game, the simulator, the bots
#                            build-deb/quorvex-data_VERSION_all.deb    pictures, sounds, campaigns
#                            build-deb/quorvex-server_VERSION_ARCH.deb the dedicated server and its unit
# It installs what the build needs first (scripts/install-deps.sh), builds
# the programs, pictures, sounds and icons without the tests in build-deb/
# with Debian's hardening flags (dpkg-buildflags), packs them with CPack
# and checks them with lintian. Install them with
#   sudo apt install ./build-deb/quorvex*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
# Every hardening feature Debian has (fortified functions, read-only
# relocations bound at start, stack protector, position-independent code).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# CMake does not read CPPFLAGS: the preprocessor's flags go with the compiler's.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
  "${launcher[@]}"
cmake --build build-deb
rm -f build-deb/quorvex*.deb
(cd build-deb && cpack -G DEB)
ls build-deb/quorvex*.deb
# No error or warning is let through; the infos (and pedantic notes) that
# remain are printed: README's "The Debian packages" says why each stays.
lintian --pedantic --display-info --fail-on error,warning build-deb/quorvex*.deb
