# Shared by run.sh and test.sh: install what is missing, then configure and build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What a fresh Debian 12 machine needs to build, test and run the program.
PACKAGES=(
    cmake make g++ pkg-config ccache
    qt6-base-dev qt6-serialport-dev libgl-dev
    # The reports page's charts; Qt Charts' CMake files need the OpenGL module's, which
    # Debian 12's qt6-charts-dev does not pull in.
    qt6-charts-dev libqt6opengl6-dev
    libsqlitecpp-dev libsqlite3-dev libqrencode-dev libpq-dev libcsv-dev libsodium-dev
    libzbar-dev
    # The output tax report's PDF is read back as text and drawn to an image by the tests.
    poppler-utils
    clang libclang-rt-14-dev lld
    python3
    fonts-dejavu-core fonts-thai-tlwg fonts-noto-color-emoji
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Installing packages needs root; run this as root or install sudo." >&2
        exit 1
    fi
}

install_missing() {
    local missing=()
    for package in "${PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    # A fresh machine has no package lists yet; refresh them when an install needs it.
    if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; then
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# ccache finds the objects of another clone of the project: paths inside the clone are
# hashed relative to it, and the build folder (which debug information names) is left out
# of the hash. A machine that built the project before rebuilds almost nothing.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
