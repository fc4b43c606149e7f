#!/usr/bin/env bash
# The manual page: clean for groff with every warning on, with and without preconv, and
# plain ASCII under the C locale; and every example of its first EXAMPLES block run
# against the real program, its standard output compared with the lines after it.
# Usage: man_test.sh MAN-PAGE KIRLATOR-CLI
set -uo pipefail
page=$(realpath "$1")
cli=$(realpath "$2")
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for k in "" -k; do
  warnings=$(LC_ALL=C groff $k -ww -z -man "$page" 2>&1)
  [[ -z $warnings ]] || fail "groff $k -ww -z -man warns: $warnings"
done
warnings=$(LC_ALL=C groff -ww -man -Tascii "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "groff -Tascii warns: $warnings"
LC_ALL=C grep -q '[^ -~]' "$page" && fail "the page holds bytes that are not ASCII"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/run"
ln -s "$cli" "$work/bin/kirlator-cli"

# The examples as a reader sees them: groff's escapes for quote, backslash and hyphen.
awk '/^\.SH EXAMPLES/ { on = 1; next } on && /^\.nf/ { block = 1; next }
     block && /^\.fi/ { exit } block { print }' "$page" |
  sed -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g' -e 's/\\-/-/g' >"$work/examples"
[[ -s $work/examples ]] || fail "no examples found"

run_example() {
  local command=$1 expected=$2 got
  got=$(cd "$work/run" && PATH="$work/bin:$PATH" LC_ALL=C bash -c "$command" 2>/dev/null)
  [[ $got == "$expected" ]] || fail "example '$command': expected [$expected], got [$got]"
}
command= expected= count=0
while IFS= read -r line; do
  if [[ $line == '$ '* ]]; then
    [[ -n $command ]] && run_example "$command" "$expected" && count=$((count + 1))
    command=${line#'$ '} expected=
  else
    expected+=${expected:+$'\n'}$line
  fi
done <"$work/examples"
[[ -n $command ]] && run_example "$command" "$expected" && count=$((count + 1))
((count >= 10)) || fail "only $count examples ran"
((failures == 0)) && echo "man page: clean, $count examples as shown"
exit $((failures > 0))
