#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# As root it uses apt-get; otherwise it names what is missing and fails.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev sox libfftw3-dev
  libpng-dev zlib1g-dev libx11-dev libxtst-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  xvfb x11-utils libxres-dev
  lsp-plugins-vst dpf-plugins-vst
  liblilv-dev x42-plugins lsp-plugins-lv2 guitarix-lv2
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
