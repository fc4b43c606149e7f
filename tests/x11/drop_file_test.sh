#!/usr/bin/env bash
# A file dragged from another program onto the window opens in the source pane, as the
# open command would open it; a dragged text is refused, by the panes and the window
# alike. The drag is real X11 drag and drop: a small Qt program is the drag source (as a
# file manager would be), xdotool presses the button on it, moves the pointer onto the
# window and lets go.
#   drop_file_test.sh KIRLATOR DRAG_SOURCE
set -euo pipefail
exe=$1
drag_source=$2
here=$(dirname "$0")
source "$here/x11_session.sh"
x11_need xclip
x11_start 1024x768

work=$(mktemp -d)
trap 'kill ${app:-} ${src:-} 2>/dev/null; rm -rf "$work"; x11_stop' EXIT
cp "$exe" "$work/kirlator"
file="$work/перетащенный текст.txt"
printf 'Съешь же ещё этих мягких булок\r\nда выпей чаю' >"$file"  # UTF-8, CR LF
export QT_QPA_PLATFORM=xcb
HOME=$work XDG_CONFIG_HOME=$work/config "$work/kirlator" >"$work/out.log" 2>&1 &
app=$!

fail() {
  echo "FAIL: $*" >&2
  cat "$work/out.log" "$work/source.log" >&2 2>/dev/null
  exit 1
}

wid=$(x11_window_of_pid "$app") || fail "the window did not appear"
# The window's place and size, once the window manager's placement and the program's
# centring have settled.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
x11_wait_until 30 x11_settled "$wid" || fail "the window did not settle"
read -r wx wy ww wh < <(geometry)
# The middle of the source pane (upper) and of the result pane (lower).
source_pane="$((wx + ww / 2)) $((wy + wh * 35 / 100))"
result_pane="$((wx + ww / 2)) $((wy + wh * 70 / 100))"

clipboard_is() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$1" ]]; }
clipboard_changed() {
  now=$(xclip -o -selection clipboard 2>/dev/null; echo x)
  now=${now%x}
  [[ $now != $'\x01marker\x01' ]]
}

# Copies the pane under the point given out through the clipboard. A marker is put on
# the clipboard first, so that a copy that has not happened yet never passes for an
# empty pane (copying an empty pane leaves the clipboard without text).
pane_text() {
  printf '\x01marker\x01' | xclip -quiet -selection clipboard -i 2>/dev/null &
  local marker_pid=$!
  x11_wait_until 30 clipboard_is $'\x01marker\x01' || fail "the marker did not reach the clipboard"
  xdotool mousemove $1 click 1
  xdotool key ctrl+a ctrl+c
  x11_wait_until 30 clipboard_changed || fail "the pane at $1 was not copied"
  kill "$marker_pid" 2>/dev/null
  wait "$marker_pid" 2>/dev/null
  printf '%s' "$now"
}

source_said() { grep -q "^$1\$" "$work/source.log"; }
statuses() { grep -c '^status: ' "$work/source.log"; }
# The target has answered twice since COUNT answers, the last time with ANSWER. Two,
# because the first may answer a position sent before the pointer got there.
answered() {
  (($(statuses) >= $1 + 2)) && [[ $(grep '^status: ' "$work/source.log" | tail -n1) == "status: $2" ]]
}

# Drags from a fresh source program onto the point given, lets go once the target has
# answered a position there with ANSWER (accept or refuse), and prints how the drag
# ended, once the drop is over for the target too.
drag_onto() {
  local target=$1 answer=$2
  shift 2
  "$drag_source" "$@" >"$work/source.log" 2>&1 &
  src=$!
  local swid i
  source_window() {
    swid=$(xdotool search --onlyvisible --name '^drag-source$' 2>/dev/null | head -n1) && [[ -n $swid ]]
  }
  x11_wait_until 30 source_window || fail "the drag source did not appear"
  # The press starts the drag once the source has the window in its place: pressed
  # again when the source shows no drag (the press missed a window still moving).
  for ((i = 0; i < 5; i++)); do
    xdotool mousemove --window "$swid" 80 50 mousedown 1
    x11_wait_until 10 source_said 'drag started' && break
    xdotool mouseup 1
  done
  source_said 'drag started' || fail "the drag source did not start a drag"
  # Small steps, as a hand moves: each one is an XDND position message and its answer.
  read -r tx ty <<<"$target"
  read -r sx sy < <(xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
  for ((i = 1; i <= 20; i++)); do
    xdotool mousemove $((sx + (tx - sx) * i / 20)) $((sy + (ty - sy) * i / 20))
    sleep 0.05
  done
  # On the spot, a pixel to and fro, until the target has answered a position there.
  local before deadline=$((SECONDS + 30))
  before=$(statuses)
  for ((i = 0; ; i++)); do
    answered "$before" "$answer" && break
    ((SECONDS < deadline)) || { echo "no '$answer' from the target in 30 s" >&2; break; }
    xdotool mousemove $((tx + i % 2)) "$ty"
    sleep 0.1
  done
  xdotool mouseup 1
  x11_wait_until 60 source_said 'drag released' || fail "the drop did not end for the target"
  sed -n 's/^drag ended: //p' "$work/source.log"
  kill "$src" 2>/dev/null
  wait "$src" 2>/dev/null || true
  src=
}

# A text dropped on either pane is refused, and neither pane changes.
for pane in "$source_pane" "$result_pane"; do
  ended=$(drag_onto "$pane" refuse --text "чужой текст")
  [[ $ended == ignore ]] || fail "a dragged text was taken ($ended)"
done
kill -0 "$app" 2>/dev/null || fail "the program ended"
# (An assignment, so that a copy that failed ends the test instead of reading as empty.)
got=$(pane_text "$source_pane")
[[ -z $got ]] || fail "the source pane took a dragged text"
got=$(pane_text "$result_pane")
[[ -z $got ]] || fail "the result pane took a dragged text"

# A file dropped on the result pane opens in the source pane, read as UTF-8; the
# clipboard gives the line end as Linux programs write it.
ended=$(drag_onto "$result_pane" accept "$file")
[[ $ended == copy ]] || fail "the file drop ended with '$ended', expected a copy"
expected=$'Съешь же ещё этих мягких булок\nда выпей чаю'
deadline=$((SECONDS + 30))
while true; do
  got=$(pane_text "$source_pane")
  [[ $got == "$expected" ]] || ((SECONDS >= deadline)) || { sleep 0.2; continue; }
  break
done
[[ $got == "$expected" ]] || fail "the source pane holds '$got' after the drop"
got=$(pane_text "$result_pane")
[[ -z $got ]] || fail "the result pane took the dropped file"
[[ -f $file ]] || fail "the dropped file is gone (moved instead of copied)"
echo "PASS"
