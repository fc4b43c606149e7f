#!/usr/bin/env bash
# Two running copies of the program trade a text through the real X11 clipboard exactly:
# a text with Unix line ends copied from one and pasted into the other keeps its lone LF,
# because the program offers the pane's exact text in a format of its own beside the
# plain text (which other programs read, with LF). The second copy then copies what it
# holds, and the clipboard's exact form is read back with xclip.
#   clipboard_two_copies_test.sh KIRLATOR
set -euo pipefail
exe=$1
here=$(dirname "$0")
source "$here/x11_session.sh"
x11_need xclip iconv import timeout
x11_start 1280x800

work=$(mktemp -d)
trap 'kill ${first:-} ${second:-} 2>/dev/null; rm -rf "$work"; x11_stop' EXIT
cp "$exe" "$work/kirlator"
printf 'щука\nёж\n' >"$work/unix.txt"
mkdir -p "$work/one" "$work/two"
export QT_QPA_PLATFORM=xcb
HOME=$work/one XDG_CONFIG_HOME=$work/one/config "$work/kirlator" "$work/unix.txt" \
  >"$work/one.log" 2>&1 &
first=$!
HOME=$work/two XDG_CONFIG_HOME=$work/two/config "$work/kirlator" >"$work/two.log" 2>&1 &
second=$!

fail() {
  echo "FAIL: $*" >&2
  cat "$work/one.log" "$work/two.log" >&2 2>/dev/null
  exit 1
}

first_wid=$(x11_window_of_pid "$first") || fail "the first window did not appear"
second_wid=$(x11_window_of_pid "$second") || fail "the second window did not appear"
x11_wait_until 30 x11_settled "$first_wid" && x11_wait_until 30 x11_settled "$second_wid" || fail "the windows did not settle"
xdotool windowmove "$first_wid" 0 0
xdotool windowmove "$second_wid" 650 0
x11_wait_until 30 x11_settled "$first_wid" && x11_wait_until 30 x11_settled "$second_wid" || fail "the windows did not settle"

# What the clipboard offers as `target`, in hex; a time limit, as an owner that does not
# answer would keep xclip waiting.
clipboard_hex() { timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
# Waits until the clipboard offers `target` with content other than `old`; prints it.
clipboard_changes() {
  local target=$1 old=$2 now deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    now=$(clipboard_hex "$target")
    [[ -n $now && $now != "$old" ]] && { printf '%s' "$now"; return 0; }
    sleep 0.05
  done
  return 1
}

focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == $(($1)) ]]; }
# Gives a window the focus: asked again every few seconds, as the window manager may
# not have taken the first request (windowactivate --sync would wait for ever).
activate() {
  local i
  for ((i = 0; i < 10; i++)); do
    xdotool windowactivate "$1" 2>/dev/null
    x11_wait_until 3 focused "$1" && return 0
  done
  fail "window $1 did not get the focus"
}

# Clicks into the source pane of a window, then sends it keys.
in_source_pane() {
  local wid=$1
  shift
  activate "$wid"
  read -r ww wh < <(xwininfo -id "$wid" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
  xdotool mousemove --window "$wid" $((ww / 2)) $((wh * 35 / 100)) click 1
  sleep 0.2
  (($# == 0)) || xdotool key "$@"
}

# The pixels of a window's source pane, as a checksum.
source_pane_look() {
  read -r ww wh < <(xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
  timeout 10 import -window "$1" -crop "$((ww - 40))x$((wh * 18 / 100))+20+$((wh * 12 / 100))" \
    +repage rgb:- 2>/dev/null | md5sum
}
looks_other_than() { [[ $(source_pane_look "$1") != "$2" ]]; }

hex() { od -An -tx1 | tr -d ' \n'; }
exact_hex=$(printf 'щука\nёж\n' | iconv -f UTF-8 -t UTF-16LE | hex)

printf 'marker' | xclip -selection clipboard -i
in_source_pane "$first_wid" ctrl+a ctrl+c
got=$(clipboard_changes application/x-kirlator-text "") ||
  fail "the first copy offers no exact text ($(xclip -o -selection clipboard -t TARGETS 2>&1 | tr '\n' ' '))"
[[ $got == "$exact_hex" ]] || fail "the first copy's exact text is $got, expected $exact_hex"
plain=$(clipboard_hex UTF8_STRING)
[[ $plain == "$(printf 'щука\nёж\n' | hex)" ]] || fail "other programs get $plain"

# Into the second copy, and out of it again: still LF alone, no CR added on the way.
# The next copy replaces the clipboard: only once the paste shows in the pane.
in_source_pane "$second_wid"
blank=$(source_pane_look "$second_wid")
xdotool key ctrl+v
x11_wait_until 30 looks_other_than "$second_wid" "$blank" || fail "nothing showed in the second copy after the paste"
printf 'marker' | xclip -selection clipboard -i
in_source_pane "$second_wid" ctrl+a ctrl+c
got=$(clipboard_changes application/x-kirlator-text "") || fail "the second copy offers no exact text"
[[ $got == "$exact_hex" ]] || fail "the text came back from the second copy as $got, expected $exact_hex"
kill -0 "$first" "$second" 2>/dev/null || fail "a copy of the program ended"
echo "PASS"
