#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need, and the ones
# named as arguments (developer tools: `install-deps.sh clang-tidy`).
# Only missing packages are installed; runs apt-get through sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  # The web view module beside the client (WebEngine and its QtWebEngineProcess).
  qt6-webengine-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev libboost-regex-dev libmd-dev libjpeg-dev zlib1g-dev
  libcurl4-openssl-dev libsqlite3-dev libpugixml-dev libssl-dev openssl
  libfreexl-dev libzip-dev libcpp-httplib-dev
  fonts-wqy-microhei qt6-translations-l10n xvfb xauth
  libxcb1-dev
  # On Wayland the client asks the compositor which of its windows has the keyboard, on Qt's own
  # connection (wayland-client, and Qt's native interface from its private headers).
  libwayland-dev qt6-base-private-dev
  # Windows used under real window managers, with the pointer driven through the X server;
  # x11-utils: xev shows a window there, xwininfo and xprop tell once the window manager framed it.
  openbox fluxbox icewm x11-utils libxcb-xtest0-dev
  # Qt's GTK theme, which GNOME's desktop loads (most desktops have it): the GNOME Enter entry.
  qt6-gtk-platformtheme
  # Tests only: the client as a Wayland client, under weston nested in Xvfb (tests/with_weston.sh),
  # with Qt's Wayland platform; the person there sees what weston drew when the X server reports
  # its damage.
  weston qt6-wayland libxcb-damage0-dev
  # Tests only: GTK's file chooser, which that theme shows, is looked at in the test programs.
  libgtk-3-dev
  python3 python3-xlwt sqlite3
  makeself
  # The installer's menu entry is checked with desktop-file-validate.
  desktop-file-utils
  # Tests and benchmarks only: the QR encoder is checked by decoding (zbar) and against
  # libqrencode, and timed against libqrencode.
  zbar-tools libzbar-dev libqrencode-dev
  clang-format
  # `make fuzz`: clang with libFuzzer; llvm-symbolizer for readable traces.
  clang libclang-rt-14-dev llvm
)
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1
  fi
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
