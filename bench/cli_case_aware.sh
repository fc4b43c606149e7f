#!/usr/bin/env bash
# kirlator-cli --case-aware against the plain conversion, on the UTF-8 Russian text (the
# fortunes-ru files repeated, whole lines only) of 10 MiB and of 100 MiB: -L -A against
# -L, and -C -A against -C of the plain Latin, for the built-in table; paired runs, the
# order alternating from pair to pair, medians and their ratio, with the load average.
# With a second binary the case-aware output of both is compared byte for byte, in both
# directions. The texts live in a temporary folder (TMPDIR, default /tmp).
#
# Usage: bench/cli_case_aware.sh [PATH-TO-kirlator-cli [PAIRS [OTHER-kirlator-cli]]]
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/cli/kirlator-cli}
pairs=${2:-11}
other=${3:-}
texts=${KIRLATOR_BENCH_TEXTS:-/usr/share/games/fortunes/ru}
[[ -x $cli ]] || { echo "cli_case_aware: no $cli: build first, or name the binary" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source bench/lib.sh
bench_corpus

run() {  # run ARGS...: microseconds of one conversion to /dev/null
  bench_time env LC_ALL=C.UTF-8 "$cli" -t UTF-8 -T builtin "$@"
}

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in 10 100; do
  text=$work/${size}m.txt
  bench_text $((size << 20)) "$text"
  "$cli" -t UTF-8 -T builtin -L "$text" >"$work/plain.txt"
  if [[ -n $other ]]; then
    for args in "-L -A $text" "-C -A $work/plain.txt"; do
      # shellcheck disable=SC2086
      cmp -s <("$cli" -t UTF-8 -T builtin $args) <("$other" -t UTF-8 -T builtin $args) ||
        { echo "cli_case_aware: $size MiB, $args: the two binaries differ" >&2; exit 1; }
    done
  fi
  plain_l=() aware_l=() plain_c=() aware_c=()
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      plain_l+=("$(run -L "$text")")
      aware_l+=("$(run -L -A "$text")")
      plain_c+=("$(run -C "$work/plain.txt")")
      aware_c+=("$(run -C -A "$work/plain.txt")")
    else
      aware_l+=("$(run -L -A "$text")")
      plain_l+=("$(run -L "$text")")
      aware_c+=("$(run -C -A "$work/plain.txt")")
      plain_c+=("$(run -C "$work/plain.txt")")
    fi
  done
  awk -v size="$size" -v pairs="$pairs" \
    -v pl="$(bench_median "${plain_l[@]}")" -v al="$(bench_median "${aware_l[@]}")" \
    -v pc="$(bench_median "${plain_c[@]}")" -v ac="$(bench_median "${aware_c[@]}")" 'BEGIN {
    printf "%d MiB, %d pairs, medians:\n", size, pairs
    printf "  -L %8.1f ms   -L -A %8.1f ms   %.2f x\n", pl / 1000, al / 1000, al / pl
    printf "  -C %8.1f ms   -C -A %8.1f ms   %.2f x\n", pc / 1000, ac / 1000, ac / pc
  }'
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
