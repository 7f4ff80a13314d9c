#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12 (run as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git python3 openssl
  libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev libcurl4-openssl-dev libssl-dev
  libbrotli-dev brotli nlohmann-json3-dev libgtest-dev libgmock-dev
  clang-16 libclang-rt-16-dev clang-format
  xvfb xauth dbus dbus-x11 gnome-keyring webkit2gtk-driver xdg-utils openbox
  fonts-noto-core fonts-dejavu-core chromium nodejs npm python3-openpyxl
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin x11-utils
  python3-gi gir1.2-atspi-2.0 gir1.2-gdkpixbuf-2.0 at-spi2-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # Node.js may come from elsewhere on a developer machine; only ask apt for it when absent.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends ${missing[@]} >/dev/null
fi

# The client's build tools need Node.js 20.19 or newer.
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  echo "Node.js $(node --version) is too old: the client build needs 20.19 or newer." >&2
  exit 1
fi
(cd client && npm ci --no-audit --no-fund --loglevel=error)
