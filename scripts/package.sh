#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the program (Release, no
# tests, no benchmark) and runs cpack. The package is left in build/package/.
#   scripts/package.sh && sudo apt install ./build/package/kestrova_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing dpkg-dev file
dir="$ROOT/build/package"
cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKESTROVA_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$dir" --parallel "$(nproc)" --target kestrova
(cd "$dir" && cpack -G DEB)
ls "$dir"/kestrova_*.deb
