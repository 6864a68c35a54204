#!/usr/bin/env bash
# Installs what Quillet32 needs on Debian 12 and builds it into build/.
# Safe to run again: packages already present are not fetched twice.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libqt6svg6 libqscintilla2-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    desktop-file-utils groff-base dpkg-dev
    xvfb xauth imagemagick xdotool fonts-liberation fonts-dejavu-core
    ripgrep clang libclang-rt-14-dev llvm-14-dev
    universal-ctags glibc-source xz-utils python3
    linux-source-6.1 binutils-source gdb-source gcc-12-source openjdk-17-source unzip
    php-symfony-console php-symfony-http-foundation php-symfony-http-kernel
    php-symfony-event-dispatcher php-symfony-error-handler
    openbox vim x11-utils
)
# Some builds of nodejs bring npm with them and conflict with Debian's npm.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${QUILLET_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" ${QUILLET_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"
