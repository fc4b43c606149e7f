#!/usr/bin/env bash
# A manual page that groff formats without a single warning: as man formats it for a
# UTF-8 terminal and for LC_ALL=C (ASCII), and with groff -k (preconv) as well as
# without, since the page must not depend on its input encoding being guessed.
#
#   man_page_test.sh PAGE
set -euo pipefail
page=$1
failed=0
check() {
  local output
  output=$(groff -ww -z -man "$@" "$page" 2>&1)
  if [[ -n $output ]]; then
    printf 'groff -ww -z -man %s %s:\n%s\n' "$*" "$page" "$output" >&2
    failed=1
  fi
}
check
check -k
check -Tutf8
check -Tascii
# Under LC_ALL=C the page reads as ASCII, with no character dropped.
if LC_ALL=C groff -man -Tascii -P-cbou "$page" 2>/dev/null | LC_ALL=C grep -q '[^[:print:][:space:]]'; then
  echo "$page: LC_ALL=C output holds characters that are not plain ASCII" >&2
  failed=1
fi
exit $failed
