#!/usr/bin/env bash
# Installs the Debian packages Shoal needs to build and test, only those that are missing,
# then the npm packages of package.json (the report page's chart libraries and the browser
# test's driver) when node_modules does not match package-lock.json. Works as root or
# through sudo.
set -euo pipefail

# clang and libclang-rt-14-dev (which carries libFuzzer) build the fuzz targets; slurm-wlm and
# munge run the single-node cluster of the Slurm engine's test; python3 and bc let
# bench/sampler_comparison.sh read the pooled report and time the studies.
packages=(g++ cmake make libeigen3-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  nlohmann-json3-dev chromium clang libclang-rt-14-dev slurm-wlm munge python3 bc)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

# Node.js and npm come with the machine. npm ci starts from scratch, so it runs only when the lock file changed since the last one.
# puppeteer-core downloads no browser: the test drives Debian's chromium.
cd "$(dirname "$0")/.."
if ! cmp -s package-lock.json node_modules/.shoal-installed; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.shoal-installed
fi
