#!/usr/bin/env bash
# Runs every test of the project: client checks and tests, host unit and integration tests,
# desktop end-to-end tests under Xvfb, and short fuzz runs. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out="$root/build/test-logs"

scripts/setup.sh || { echo "setup failed"; echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$out"

passed=0
failed=0
declare -a failures=()
count() { # name passed failed
  passed=$((passed + $2)); failed=$((failed + $3))
  if (($3 > 0)); then failures+=("$1 ($3)"); fi
  printf '== %-28s %d passed, %d failed\n' "$1" "$2" "$3"
}
step() { # name log command...
  local name=$1 log=$2; shift 2
  if "$@" >"$log" 2>&1; then count "$name" 1 0; else tail -n 60 "$log"; count "$name" 0 1; fi
}

export CI="${CI:-}"
jobs=$(nproc 2>/dev/null || echo 2)

# The client's production build comes first: every host build compiles it in.
step "client build" "$out/client-build.log" bash -c "cd client && npm run -s build"

# The host's builds (the test tree, the package, the sanitizer and fuzz trees) run one after the
# other beside the client's checks and flows, at the lowest CPU and disk priority: they take only
# what those leave idle, and each step that needs one waits for it below.
build="$root/build/test"
sanitize="$root/build/sanitize"
fuzz="$root/build/fuzz"
rm -f "$out"/*.rc
host_builds() {
  { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERIDEX_AUTOMATION=ON \
      -DVERIDEX_BUILD_TESTS=ON "-DVERIDEX_TEST_CA_FILE=$build/test-ca/ca.pem" >"$out/cmake.log" 2>&1 &&
    cmake --build "$build" -j "$jobs" >"$out/host-build.log" 2>&1; }
  echo $? >"$out/host-build.rc"
  # The school's Debian package, on the demo workspace, from an empty build directory.
  VERIDEX_PACKAGE_PREPARED=1 VERIDEX_SERVICE_URL= VERIDEX_PUBLISHABLE_KEY= VERIDEX_STORAGE_ORIGINS= \
    scripts/package.sh >"$out/package.log" 2>&1
  echo $? >"$out/package.rc"
  # The file road's portable parts (no window) under AddressSanitizer and UBSan.
  { cmake -S . -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVERIDEX_SANITIZE=ON \
      -DVERIDEX_PLATFORM=none "-DVERIDEX_HOST_PARTS=net;store;files" -DVERIDEX_BENCH_PARTS= \
      >"$out/sanitize-cmake.log" 2>&1 &&
    cmake --build "$sanitize" -j "$jobs" --target veridex_files_tests >"$out/sanitize-build.log" 2>&1; }
  echo $? >"$out/sanitize.rc"
  # Fuzz targets of the parsers of outside input.
  { cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 \
      -DCMAKE_CXX_COMPILER=clang++-16 -DVERIDEX_FUZZ=ON -DVERIDEX_BUILD_TESTS=OFF \
      -DVERIDEX_PLATFORM=none "-DVERIDEX_HOST_PARTS=net;store;files;startup;commands;content;platform" \
      -DVERIDEX_BENCH_PARTS= >"$out/fuzz-cmake.log" 2>&1 &&
    cmake --build "$fuzz" -j "$jobs" >"$out/fuzz-build.log" 2>&1; }
  echo $? >"$out/fuzz.rc"
}
export -f host_builds
export build sanitize fuzz out jobs
low=(nice -n 19)
ionice -c 3 true 2>/dev/null && low+=(ionice -c 3)
"${low[@]}" setsid bash -c host_builds &
builds=$!
trap 'kill -- -"$builds" 2>/dev/null' EXIT
built() { # name: waits for that build and answers its status
  while [[ ! -f "$out/$1.rc" ]]; do
    kill -0 "$builds" 2>/dev/null || { [[ -f "$out/$1.rc" ]] || return 1; }
    sleep 2
  done
  return "$(cat "$out/$1.rc")"
}

# Client: type check, lint, unit and component tests.
# The type check and the lint each take one core: they run side by side.
(cd client && npm run -s lint) >"$out/lint.log" 2>&1 &
lint=$!
step "client typecheck" "$out/typecheck.log" bash -c "cd client && npm run -s typecheck"
if wait "$lint"; then count "client lint" 1 0; else tail -n 60 "$out/lint.log"; count "client lint" 0 1; fi
# One worker per core: the default leaves one of two idle.
(cd client && npx vitest run --maxWorkers="$jobs" --reporter=default --reporter=json \
   --outputFile="$out/vitest.json") >"$out/vitest.log" 2>&1
vitest_status=$?
read -r vp vf < <(node -e '
  try {
    const r = require(process.argv[1]);
    // A file that fails to load has no failing test of its own; count it once.
    const broken = r.testResults.filter((f) => f.status === "failed" &&
      !f.assertionResults.some((a) => a.status === "failed")).length;
    console.log(r.numPassedTests, r.numFailedTests + broken);
  } catch { console.log("0 1"); }' "$out/vitest.json")
if ((vitest_status != 0 && vf == 0)); then vf=1; fi
((vf > 0)) && grep -E "FAIL|✗|×|Error" "$out/vitest.log" | head -n 40
count "client tests" "$vp" "$vf"

# Browser end-to-end flows against the built client on the demo workspace (Chromium, loopback).
VERIDEX_E2E_SKIP_BUILD=1 e2e/browser/run.sh >"$out/browser-e2e.log" 2>&1
browser_status=$?
summary=$(grep -E "^[0-9]+ passed, [0-9]+ failed" "$out/browser-e2e.log" | tail -n 1)
if [[ $summary =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
  bp=${BASH_REMATCH[1]}; bf=${BASH_REMATCH[2]}
  ((browser_status != 0 && bf == 0)) && bf=1
else
  bp=0; bf=1
fi
((bf > 0)) && tail -n 60 "$out/browser-e2e.log"
count "browser e2e" "$bp" "$bf"

# Host: the build with automation for the desktop end-to-end tests, then every CTest test inside
# a private session bus with a keyring and an Xvfb display.
if built host-build; then
  count "host build" 1 0
  scripts/with-session.sh \
    ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$jobs" >"$out/ctest.log" 2>&1
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$out/ctest.log" | tail -n 1)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    cf=${BASH_REMATCH[1]}; ct=${BASH_REMATCH[2]}
    ((cf > 0)) && grep -E "\*\*\*Failed|Failed  |\(Failed\)|\(Timeout\)|\(SEGFAULT\)|Not Run" "$out/ctest.log" | head -n 40
    count "host tests" $((ct - cf)) "$cf"
  else
    tail -n 40 "$out/ctest.log"; count "host tests" 0 1
  fi
else
  tail -n 60 "$out/host-build.log" "$out/cmake.log"; count "host build" 0 1
fi

# The package, checked by Debian's tools and started from a throwaway root.
if built package; then
  deb=$(tail -n 1 "$out/package.log" | cut -d' ' -f1)
  scripts/with-session.sh /usr/bin/python3 packaging/test_package.py "$deb" >"$out/package-test.log" 2>&1
  line=$(grep -E "^[0-9]+ passed, [0-9]+ failed$" "$out/package-test.log" | tail -n 1)
  if [[ $line =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    pp=${BASH_REMATCH[1]}; pf=${BASH_REMATCH[2]}
  else
    pp=0; pf=1
  fi
  ((pf > 0)) && tail -n 40 "$out/package-test.log"
  count "package" "$pp" "$pf"
else
  tail -n 40 "$out/package.log"; count "package" 0 1
fi

# The file road's tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
if built sanitize; then
  step "file road (sanitizers)" "$out/sanitize-files.log" env \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$sanitize/host/files/veridex_files_tests"
else
  tail -n 40 "$out/sanitize-build.log" "$out/sanitize-cmake.log"; count "file road (sanitizers)" 0 1
fi

# Host code style: the repository's clang-format configuration, checked without rewriting.
step "host format" "$out/host-format.log" bash -c \
  "find host -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort | xargs clang-format --dry-run -Werror"

# Fuzz targets, all at once, each for a short run.
if built fuzz; then
  fuzz_one() { # target
    local name; name=$(basename "$1")
    mkdir -p "$out/corpus-$name"
    "$1" -max_total_time="${VX_FUZZ_SECONDS:-30}" -rss_limit_mb=1024 "$out/corpus-$name" \
      >"$out/$name.log" 2>&1
    echo $? >"$out/$name.rc"
  }
  mapfile -t targets < <(find "$fuzz/host" -type f -executable -name 'fuzz_*' | sort)
  runs=()
  for target in "${targets[@]}"; do fuzz_one "$target" & runs+=($!); done
  wait "${runs[@]}"
  for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [[ $(cat "$out/$name.rc" 2>/dev/null) == 0 ]]; then count "fuzz $name" 1 0
    else tail -n 60 "$out/$name.log"; count "fuzz $name" 0 1; fi
  done
else
  tail -n 40 "$out/fuzz-build.log" "$out/fuzz-cmake.log"; count "fuzz build" 0 1
fi

echo
((${#failures[@]})) && printf 'failed: %s\n' "${failures[@]}"
echo "$passed passed, $failed failed"
((failed == 0))
