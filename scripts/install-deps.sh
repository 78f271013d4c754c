#!/usr/bin/env bash
# Installs the Debian packages the converter needs to build, run and test (xdg-utils: the program opens
# folders, its help and web addresses with xdg-open; valgrind: the tests of the picture buffers handed to
# FFmpeg's scaler run under its memcheck).
# Idempotent: apt-get runs only when at least one package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  googletest libgtest-dev
  libavcodec-dev libavformat-dev libavfilter-dev libavutil-dev
  libswscale-dev libswresample-dev libavcodec-extra
  libsdl1.2-dev libx11-dev
  qt6-base-dev qt6-base-private-dev
  qt6-translations-l10n
  libjpeg62-turbo-dev libpng-dev libgif-dev zlib1g-dev
  fonts-wqy-microhei
  xvfb xauth
  ffmpeg
  xdg-utils
  valgrind
)

# One dpkg-query call for the whole list (a few milliseconds): a package is missing unless it is listed
# as installed ("ii").
declare -A installed=()
while read -r name state; do
  [[ "$state" == ii ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for pkg in "${PACKAGES[@]}"; do
  [[ -n "${installed[$pkg]:-}" ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
