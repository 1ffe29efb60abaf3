#!/bin/bash
# Installs the Debian packages the build needs, configures and builds.
# Sourced by ./run and ./test.
set -euo pipefail

# cairo, fontconfig and the URW fonts draw the converter's pages; the tests read its PDFs back
# with poppler-utils, and check the installed desktop entry and man pages with
# desktop-file-utils, man-db and groff-base.
QUORVANE_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev libgtest-dev libgmock-dev
    libbenchmark-dev libeigen3-dev xvfb xauth fonts-dejavu-core clang libclang-rt-14-dev
    pkgconf libcairo2-dev libfontconfig-dev fonts-urw-base35 poppler-utils
    desktop-file-utils man-db groff-base)

missing=()
for pkg in "${QUORVANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

QUORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUORVANE_BUILD="$QUORVANE_ROOT/build"
cmake -S "$QUORVANE_ROOT" -B "$QUORVANE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$QUORVANE_BUILD" -j "$(nproc)"
