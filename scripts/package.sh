#!/usr/bin/env bash
# Builds the Debian package the way Debian's own tools build one, and with --check
# checks it the way Debian would.
#
#   scripts/package.sh [--check]
#
# The build has a folder of its own (the "package" preset: build-package/, or
# PACKAGE_BUILD_DIR), so the development build keeps its flags: the compiler and
# linker flags are the ones dpkg-buildflags gives, with every hardening feature on
# (bind now as well as the defaults: fortified functions, stack protector, PIE,
# read-only relocations), and neither tests nor benchmarks are built. CPack makes the
# package from that folder; its path is printed last.
#
# --check then fails on any finding of
#   lintian --pedantic             on the package (every E:, W:, I: and P: line),
#   desktop-file-validate          on the menu entry it installs,
#   appstreamcli validate          on its AppStream metadata (pedantic, offline),
# and unpacks it into a scratch folder (dpkg -x) to start both programs from there:
# kirlator-cli --version must answer, and kirlator without a display must print its
# one line and exit with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=0
case ${1:-} in
  --check) check=1 ;;
  '') ;;
  *) echo "package: unknown argument $1 (only --check)" >&2; exit 2 ;;
esac

build_dir=${PACKAGE_BUILD_DIR:-build-package}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir

# The flags as a Debian build gets them; CMake does not read CPPFLAGS, so the
# preprocessor's go in front of the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake --preset package -B "$build_dir" -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
rm -f "$build_dir"/kirlator_*.deb
log=$build_dir/package.log
if ! { cmake --build "$build_dir" --parallel "$(nproc)" && (cd "$build_dir" && cpack -G DEB); } \
    >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
deb=$(ls "$build_dir"/kirlator_*.deb)

if [[ $check -eq 1 ]]; then
  failed=()

  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT

  # lintian prints nothing on standard output for a clean package, and one line for
  # each finding otherwise; the overrides it honours are in the package itself, each
  # with its reason. Its standard error carries only remarks about how it was run
  # (as root, say), shown when it fails.
  if ! findings=$(lintian --pedantic --display-info --display-experimental --fail-on none \
      "$deb" 2>"$scratch/lintian.log"); then
    cat "$scratch/lintian.log" >&2
    failed+=(lintian)
  fi
  if [[ -n $findings ]]; then
    printf '%s\n' "$findings" >&2
    failed+=(lintian)
  fi

  dpkg -x "$deb" "$scratch/root"

  desktop_files=("$scratch"/root/usr/share/applications/*.desktop)
  desktop-file-validate "${desktop_files[@]}" >&2 || failed+=(desktop-file-validate)
  # desktop-file-validate exits 0 on hints and warnings: any output is a finding.
  if [[ -n $(desktop-file-validate "${desktop_files[@]}" 2>&1) ]]; then
    failed+=(desktop-file-validate)
  fi

  metainfo=("$scratch"/root/usr/share/metainfo/*.metainfo.xml)
  if [[ ! -f ${metainfo[0]} ]]; then
    echo "package: no AppStream metadata in usr/share/metainfo" >&2
    failed+=(appstreamcli)
  elif ! report=$(appstreamcli validate --pedantic --no-net --explain "${metainfo[@]}" 2>&1); then
    printf '%s\n' "$report" >&2
    failed+=(appstreamcli)
  fi

  # The programs from the unpacked package, with no display and a home of their own.
  bin=$scratch/root/usr/bin
  run() { env -i HOME="$scratch/home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
  if ! version=$(run "$bin/kirlator-cli" --version 2>&1) || [[ -z $version ]]; then
    echo "package: kirlator-cli --version from the package failed: $version" >&2
    failed+=(kirlator-cli)
  fi
  status=0
  message=$(run "$bin/kirlator" 2>&1) || status=$?
  if [[ $status -ne 1 || $(printf '%s\n' "$message" | wc -l) -ne 1 ||
        $message != *xvfb-run* ]]; then
    printf 'package: kirlator without a display exited %s, saying:\n%s\n' "$status" "$message" >&2
    failed+=(kirlator)
  fi

  if [[ ${#failed[@]} -gt 0 ]]; then
    echo "package: FAILED: ${failed[*]}" >&2
    exit 1
  fi
  echo "package: lintian, desktop-file-validate and appstreamcli found nothing;" \
    "both programs start from the unpacked package ($version)" >&2
fi
echo "$deb"
