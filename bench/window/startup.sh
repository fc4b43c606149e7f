#!/usr/bin/env bash
# Start-up of the window program to its first complete frame, against the bare Qt window
# (bench/window/bare_window.cpp), measured from outside as bench.sh measures it (each
# copy started in a new folder, the first frame taken from the window's pixels by
# x11probe), for one build or two builds in turn. Not part of the test command.
#
# usage: bench/window/startup.sh [BUILD_DIR [OTHER_BUILD_DIR]] [RUNS]   (defaults: build, 11)
# Each round starts the program of every build named, each followed by one start of the
# bare window (of the first build); with two builds the order alternates from round to
# round, so that a change of load falls on both alike. Prints the medians, the median of
# the ratios taken in the same pairs, and the load average before and after.
# BARE_SCROLL_BARS=1 gives the bare window's panes both scroll bars from the start, as
# the program's panes have them.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
builds=()
runs=11
for arg in "$@"; do
  if [[ $arg =~ ^[0-9]+$ ]]; then runs=$arg; else builds+=("$(cd "$arg" && pwd)"); fi
done
[[ ${#builds[@]} -gt 0 ]] || builds=("$src/build")
export X11PROBE=${builds[0]}/tests/e2e/x11probe ICONS=$src/ui/main/icons
BARE=${builds[0]}/bench/bare_window
for b in "${builds[@]}"; do
  [[ -x $b/app/kirlator ]] || { echo "startup: $b/app/kirlator is not built" >&2; exit 1; }
done
for f in "$X11PROBE" "$BARE"; do
  [[ -x $f ]] || { echo "startup: $f is not built" >&2; exit 1; }
done
bare_args=(bare-window "$ICONS")
[[ -n ${BARE_SCROLL_BARS:-} ]] && bare_args+=(scroll-bars)
WORK=$(mktemp -d /tmp/kirlator-startup.XXXXXX)
export WORK KIRLATOR=${builds[0]}/app/kirlator
# shellcheck source=../../tests/e2e/lib.sh
source "$src/tests/e2e/lib.sh"
trap 'stop_x; [[ -n ${KEEP_WORK:-} ]] || rm -rf "$WORK"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
stop_app() { kill "$APP_PID"; wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null"; }
# Starts PROGRAM with TITLE and ARGS, waits for its first frame, ends it; prints its time.
one_start() {
  # shellcheck disable=SC2034  # read by launch_app in tests/e2e/lib.sh
  KIRLATOR=$1 E2E_TITLE=$2
  shift 2
  launch_app "$@" || exit 1
  stop_app
  echo "$STARTUP_MS"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start_x || exit 1
# The first starts fill the private font cache: not counted.
for b in "${builds[@]}"; do one_start "$b/app/kirlator" Кирлатор >/dev/null; done
one_start "$BARE" bare-window "${bare_args[@]}" >/dev/null

declare -A program floor ratio
for round in $(seq "$runs"); do
  order=("${!builds[@]}")
  if ((${#builds[@]} == 2 && round % 2 == 0)); then order=(1 0); fi
  for i in "${order[@]}"; do
    p=$(one_start "${builds[$i]}/app/kirlator" Кирлатор)
    f=$(one_start "$BARE" bare-window "${bare_args[@]}")
    program[$i]+="$p "
    floor[$i]+="$f "
    ratio[$i]+="$(awk -v a="$p" -v b="$f" 'BEGIN {printf "%.3f", a / b}') "
  done
done

med() { tr ' ' '\n' <<<"$1" | grep . | median; }
echo "Start-up to the first frame, $runs rounds, medians ($(nproc) cores)${BARE_SCROLL_BARS:+, the bare window with both scroll bars on its panes}"
echo "Load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo '| build | program | bare window | median of the ratios | ratio of the medians |'
echo '|---|---|---|---|---|'
for i in "${!builds[@]}"; do
  mp=$(med "${program[$i]}") mf=$(med "${floor[$i]}")
  printf '| %s | %s ms | %s ms | %s | %s |\n' "${builds[$i]}" "$mp" "$mf" "$(med "${ratio[$i]}")" \
    "$(awk -v a="$mp" -v b="$mf" 'BEGIN {printf "%.3f", a / b}')"
done
for i in "${!builds[@]}"; do
  echo
  echo "${builds[$i]}: program ${program[$i]}"
  echo "${builds[$i]}: bare    ${floor[$i]}"
done
