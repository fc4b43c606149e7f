#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. Under CI
# (CI=true) the core and command-line tests run a second time in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600

if [[ ${CI:-} == true || ${KIRLATOR_SANITIZE:-} == 1 ]]; then
  BUILD_DIR=build-asan scripts/build.sh -DKIRLATOR_SANITIZE=ON -DKIRLATOR_BUILD_UI=OFF \
    -DKIRLATOR_BUILD_BENCHMARKS=OFF
  ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 600
fi
