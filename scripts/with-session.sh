#!/usr/bin/env bash
# Runs a command with what the host's tests need and CI lacks: a private D-Bus session with an
# unlocked Secret Service keyring, and an Xvfb display. Everything started here stops on exit.
set -euo pipefail

if [ -z "${VX_SESSION_INNER:-}" ]; then
  export VX_SESSION_INNER=1
  home=$(mktemp -d /tmp/vx-home.XXXXXX)
  export HOME="$home"
  export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/.local/share"
  export XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  status=0
  dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$home"
  exit "$status"
fi

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# The keyring daemon forks; its control socket lives under XDG_RUNTIME_DIR.
eval "$(printf 'vx-test' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL 2>/dev/null || true
# Stop only our own daemon: other sessions of the same user may run beside this one.
for kpid in $(pgrep -u "$(id -u)" gnome-keyring-d || true); do
  tr '\0' '\n' <"/proc/$kpid/environ" 2>/dev/null | grep -qxF "HOME=$HOME" && pids+=("$kpid")
done

if [ -z "${VX_NO_DISPLAY:-}" ]; then
  for n in $(seq 91 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
fi
unset WAYLAND_DISPLAY

"$@"
