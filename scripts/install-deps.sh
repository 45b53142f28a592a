#!/usr/bin/env bash
# Installs every Debian package the project needs, skipping what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libwxgtk3.2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libexpat1-dev
    clang libclang-rt-14-dev
    xvfb xauth xfonts-base
    imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
