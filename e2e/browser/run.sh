#!/bin/sh
# Browser end-to-end tests: builds the client (skip with VERIDEX_E2E_SKIP_BUILD=1), then runs
# every flow in Debian's Chromium against the built page on loopback. Each test file starts and
# stops its own servers and browser. The last line is "N passed, N failed".
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/e2e/.out/browser"
mkdir -p "$out"

chromium=${VERIDEX_CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "browser e2e: $chromium not found; install the Debian package chromium" >&2
  echo "0 passed, 1 failed"
  exit 1
fi

if [ "${VERIDEX_E2E_SKIP_BUILD:-0}" != "1" ]; then
  if ! (cd "$root/client" && npm run --silent build >"$out/build.log" 2>&1); then
    echo "browser e2e: client build failed (see $out/build.log)" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
fi

rm -f "$out/results.tap"
node --test \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$out/results.tap" \
  "$here"/*.test.mjs
status=$?

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$out/results.tap" 2>/dev/null | tail -1)
failed=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$out/results.tap" 2>/dev/null | tail -1)
passed=${passed:-0}
failed=${failed:-0}
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
echo "$passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
