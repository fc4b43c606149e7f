#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, skipping
# those already present. Runs without questions (CI has no standard input); uses sudo
# only when not root.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config git dpkg-dev
  # the window program
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libx11-dev
  fonts-liberation fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox metacity xdotool xclip x11-utils imagemagick qt6ct libxtst-dev
  clang clang-format libclang-rt-14-dev valgrind
  fortunes-ru icu-devtools
  # the package's checks (scripts/package.sh --check, the manual pages' test), its
  # sizes (scripts/package-sizes.py) and the icon's rendering (scripts/render-icons.sh)
  lintian desktop-file-utils appstream librsvg2-bin groff-base python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
