#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; silent when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libpng-dev
  libfontconfig-dev libharfbuzz-dev
  libvorbis-dev libmpg123-dev  # the OGG and MP3 decoders of the sounds (mixed by our own code)
  libfribidi-dev libunibreak-dev  # paragraph direction and line breaking of texts
  libpixman-1-dev  # the compositor's second back end, measured against ours
  nlohmann-json3-dev libfmt-dev libsqlite3-dev
  librsvg2-dev libcairo2-dev vorbis-tools lame
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev  # the fuzz harnesses; the runtime package (libFuzzer, sanitizers) is only recommended
  fonts-dejavu-core fonts-noto-cjk fonts-thai-tlwg fonts-lohit-deva  # Latin, Greek, Cyrillic, Arabic, Hebrew; CJK; Thai; Devanagari
  xvfb xauth
  libcurl4-openssl-dev  # the region lookup's HTTP GET
  libx11-dev  # whether a window manager runs, for full screen without one
  libjpeg-dev  # photos decoded at the size they are shown at
  libglib2.0-dev  # GDBus: the desktop portal's file chooser
  dbus-daemon  # the tests' private session bus for a stand-in portal
  desktop-file-utils appstream  # the install test validates the menu entry and the AppStream file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
