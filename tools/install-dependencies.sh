#!/usr/bin/env bash
# Installs the Debian packages Shoal needs to build and test, only those that are missing.
# Works as root or through sudo.
set -euo pipefail

# clang and libclang-rt-14-dev (which carries libFuzzer) build the fuzz targets.
packages=(g++ cmake make libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev clang
  libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
