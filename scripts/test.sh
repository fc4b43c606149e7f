#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. Under CI
# (CI=true), or with KIRLATOR_RELIABILITY=1, the reliability checks follow: the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the core tests
# under valgrind's memcheck, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600

if [[ ${CI:-} == true || ${KIRLATOR_RELIABILITY:-} == 1 ]]; then
  scripts/reliability.sh
fi
