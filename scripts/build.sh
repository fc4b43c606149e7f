#!/usr/bin/env bash
# Configures (the "dev" preset of CMakePresets.json) and builds into build/, or the
# folder in BUILD_DIR, passing extra arguments to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --preset dev -B "$build_dir" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
