#!/usr/bin/env bash
# Installs what the program needs to build and run (and with --test, what the tests need) from
# Debian 12's packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libwxgtk3.2-dev libsimdjson-dev libssl-dev zlib1g-dev uuid-dev libcurl4-openssl-dev
  libxlsxwriter-dev libcairo2-dev libfreetype-dev libfontconfig-dev libcanberra-dev
  libglib2.0-dev libgtk-3-dev libsm-dev libice-dev libgoogle-perftools-dev
  fonts-liberation2 fonts-noto-cjk fonts-noto-color-emoji tzdata
  sound-theme-freedesktop
  # wxWidgets' own texts on GTK's dialogs (the font chooser's title) in the user's language.
  wx3.2-i18n
  # libcurl only recommends the authorities, and recommends are skipped below.
  ca-certificates
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             xvfb xauth openbox x11-utils libx11-dev dbus-daemon python3
             # Every locale, built: the tests run the program in Chinese and in a comma-decimal
             # locale without a locale-gen step.
             locales-all)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
