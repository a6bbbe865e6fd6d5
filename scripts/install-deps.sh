#!/usr/bin/env bash
# Installs every system package the build, the tests and the benchmarks need (Debian 12).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  juce-modules-source lv2-dev
  libasound2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libgtk-3-dev libwebkit2gtk-4.0-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev
  libpango1.0-dev libcairo2-dev fonts-ipafont-gothic fonts-dejavu-core
  fonts-roboto-unhinted
  xvfb xauth libxtst6 lilv-utils ccache
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
