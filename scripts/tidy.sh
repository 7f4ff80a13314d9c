#!/usr/bin/env bash
# Runs clang-tidy (Debian's clang-tidy-16, with the repository's .clang-tidy) over the host code
# of a configured build. Not part of the test command: at about 15 s per file it would take most
# of the CI budget on two cores. Usage: scripts/tidy.sh [build directory] [files...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
shift || true
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "tidy: $build/compile_commands.json missing; configure the build first (scripts/test.sh does)" >&2
  exit 2
fi
command -v clang-tidy-16 >/dev/null || { echo "tidy: install the Debian package clang-tidy-16" >&2; exit 2; }
# clang 16 reads libstdc++'s <expected> only with the concepts level it implements announced as C++20's.
run-clang-tidy-16 -p "$build" -clang-tidy-binary clang-tidy-16 -quiet -j "$(nproc)" \
  -extra-arg=-std=c++2b -extra-arg=-D__cpp_concepts=202002L -extra-arg=-Wno-macro-redefined \
  "${@:-$PWD/host/}"
