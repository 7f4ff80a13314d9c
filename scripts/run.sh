#!/usr/bin/env bash
# Builds the client and the host and starts Veridex. With no service configured it runs on the
# demo workspace. Settings come from the environment: VERIDEX_SERVICE_URL,
# VERIDEX_PUBLISHABLE_KEY, VERIDEX_STORAGE_ORIGINS, VERIDEX_SIGNIN_INFO_LABEL, VERIDEX_SUPPORT_EMAIL.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh

: "${VERIDEX_SERVICE_URL:=}" "${VERIDEX_PUBLISHABLE_KEY:=}" "${VERIDEX_STORAGE_ORIGINS:=}"
: "${VERIDEX_SIGNIN_INFO_LABEL:=veridex-desktop-signin-v1}" "${VERIDEX_SUPPORT_EMAIL:=support@veridex.app}"
export VERIDEX_SIGNIN_INFO_LABEL VERIDEX_SUPPORT_EMAIL

(cd client && npm run -s build)

build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERIDEX_BUILD_TESTS=OFF \
  "-DVERIDEX_SERVICE_URL=$VERIDEX_SERVICE_URL" "-DVERIDEX_PUBLISHABLE_KEY=$VERIDEX_PUBLISHABLE_KEY" \
  "-DVERIDEX_STORAGE_ORIGINS=$VERIDEX_STORAGE_ORIGINS" \
  "-DVERIDEX_SIGNIN_INFO_LABEL=$VERIDEX_SIGNIN_INFO_LABEL" "-DVERIDEX_SUPPORT_EMAIL=$VERIDEX_SUPPORT_EMAIL" \
  >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
app="$build/host/platform/linux/veridex"

# Declare the veridex: URL scheme for this user so sign-in callbacks reach the app.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cp "$build/host/platform/linux/veridex.desktop" "$apps/veridex.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database "$apps" >/dev/null 2>&1 || true
command -v xdg-mime >/dev/null && xdg-mime default veridex.desktop x-scheme-handler/veridex >/dev/null 2>&1 || true

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Veridex is built ($app) but cannot start: there is no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec "$app" "$@"
