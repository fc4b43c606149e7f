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
sleep 0.5  # the window manager's placement and the program's centring settle
read -r wx wy ww wh < <(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF}
  /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
# The middle of the source pane (upper) and of the result pane (lower).
source_pane="$((wx + ww / 2)) $((wy + wh * 35 / 100))"
result_pane="$((wx + ww / 2)) $((wy + wh * 70 / 100))"

# Copies the pane under the point given out through the clipboard. A marker is put on
# the clipboard first, so that a copy that has not happened yet never passes for an
# empty pane (copying an empty pane leaves the clipboard without text).
pane_text() {
  printf '\x01marker\x01' | xclip -quiet -selection clipboard -i 2>/dev/null &
  local marker_pid=$! i now
  for ((i = 0; i < 100; i++)); do
    [[ $(xclip -o -selection clipboard 2>/dev/null) == $'\x01marker\x01' ]] && break
    sleep 0.05
  done
  xdotool mousemove $1 click 1
  xdotool key ctrl+a ctrl+c
  for ((i = 0; i < 200; i++)); do
    now=$(xclip -o -selection clipboard 2>/dev/null; echo x)
    now=${now%x}
    [[ $now != $'\x01marker\x01' ]] && break
    sleep 0.05
  done
  kill "$marker_pid" 2>/dev/null
  wait "$marker_pid" 2>/dev/null
  printf '%s' "$now"
}

# Drags from a fresh source program onto the point given; prints how the drag ended.
drag_onto() {
  local target=$1
  shift
  "$drag_source" "$@" >"$work/source.log" 2>&1 &
  src=$!
  local swid i
  for ((i = 0; i < 100; i++)); do
    swid=$(xdotool search --onlyvisible --name '^drag-source$' 2>/dev/null | head -n1) && [[ -n $swid ]] && break
    sleep 0.05
  done
  [[ -n $swid ]] || fail "the drag source did not appear"
  sleep 0.3
  xdotool mousemove --window "$swid" 80 50 mousedown 1
  sleep 0.3
  # Small steps, as a hand moves: each one is an XDND position message and its answer.
  read -r tx ty <<<"$target"
  read -r sx sy < <(xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}')
  for ((i = 1; i <= 20; i++)); do
    xdotool mousemove $((sx + (tx - sx) * i / 20)) $((sy + (ty - sy) * i / 20))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  for ((i = 0; i < 100; i++)); do
    grep -q 'drag ended' "$work/source.log" && break
    sleep 0.05
  done
  sed -n 's/^drag ended: //p' "$work/source.log"
  kill "$src" 2>/dev/null
  wait "$src" 2>/dev/null || true
  src=
}

# A text dropped on either pane is refused, and neither pane changes.
for pane in "$source_pane" "$result_pane"; do
  ended=$(drag_onto "$pane" --text "чужой текст")
  [[ $ended == ignore ]] || fail "a dragged text was taken ($ended)"
done
kill -0 "$app" 2>/dev/null || fail "the program ended"
[[ -z $(pane_text "$source_pane") ]] || fail "the source pane took a dragged text"
[[ -z $(pane_text "$result_pane") ]] || fail "the result pane took a dragged text"

# A file dropped on the result pane opens in the source pane, read as UTF-8; the
# clipboard gives the line end as Linux programs write it.
ended=$(drag_onto "$result_pane" "$file")
[[ $ended == copy ]] || fail "the file drop ended with '$ended', expected a copy"
expected=$'Съешь же ещё этих мягких булок\nда выпей чаю'
for ((i = 0; i < 20; i++)); do
  got=$(pane_text "$source_pane")
  [[ $got == "$expected" ]] && break
  sleep 0.2
done
[[ $got == "$expected" ]] || fail "the source pane holds '$got' after the drop"
[[ -z $(pane_text "$result_pane") ]] || fail "the result pane took the dropped file"
[[ -f $file ]] || fail "the dropped file is gone (moved instead of copied)"
echo "PASS"
