#!/usr/bin/env bash
# Installs with apt-get whatever of the given package set is missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
          libfreexl-dev libxlsxwriter-dev libsodium-dev libsqlite3-dev fonts-wqy-zenhei fonts-noto-cjk
          fonts-arphic-ukai python3)
if [ "${1:-run}" = test ]; then
  packages+=(poppler-utils unzip)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
