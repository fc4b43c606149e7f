# Helpers for driving the window program on a private X server from outside, with
# real input (xdotool), the clipboard (xclip) and pixels read by x11probe. Sourced by
# e2e.sh and bench/window/bench.sh. Every wait polls with a deadline; no step relies
# on a fixed sleep alone. A deadline is for what should happen, with room for a
# loaded machine (30 s); it is reached only when the step fails.
#
# Needs: KIRLATOR (the built program), X11PROBE, ICONS (the folder of the toolbar art),
# WORK (a scratch folder).

E2E_TITLE=Кирлатор

say() { printf '%s\n' "$*" >&2; }

# Polls COMMAND every 50 ms until it succeeds or SECONDS pass; returns its status.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  while true; do
    if "$@"; then return 0; fi
    [[ $SECONDS -lt $deadline ]] || return 1
    sleep 0.05
  done
}

# A private X server of a fixed size (E2E_SCREEN, 1024x768x24 unless set) and density,
# with fonts limited to the ones the project installs, and openbox; sets DISPLAY.
start_x() {
  mkdir -p "$WORK/fccache" "$WORK/home" "$WORK/run"
  chmod 700 "$WORK/run"
  cat >"$WORK/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$WORK/fccache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
  export FONTCONFIG_FILE=$WORK/fonts.conf
  export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run LC_ALL=C.UTF-8 LANG=C.UTF-8
  unset XDG_CONFIG_HOME QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_FONT_DPI
  export QT_QPA_PLATFORM=xcb QT_AUTO_SCREEN_SCALE_FACTOR=0

  rm -f "$WORK/display"  # from a server started before, when a script starts a second one
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -dpi 96 -nolisten tcp 3>"$WORK/display" \
    2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  wait_for 20 test -s "$WORK/display" || { say "Xvfb did not start"; cat "$WORK/xvfb.log" >&2; return 1; }
  export DISPLAY=:$(cat "$WORK/display")
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  wait_for 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
    { say "openbox did not start"; cat "$WORK/openbox.log" >&2; return 1; }
  "$X11PROBE" keymap-cyrillic
}

stop_x() {
  [[ -n ${APP_PID:-} ]] && kill "$APP_PID" 2>/dev/null
  [[ -n ${WM_PID:-} ]] && kill "$WM_PID" 2>/dev/null
  [[ -n ${XVFB_PID:-} ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}

# Starts a fresh copy of the program in its own folder WORK/app-N (so that the table
# file is made there, unless APP_TABLE names one to put there first), with the ARGS
# given, and waits for its first frame, then finds its controls. Sets APP_PID, WID,
# APP_DIR and STARTUP_MS, and what read_geometry sets.
start_app() { launch_app "$@" && read_geometry; }

# The same without looking for the controls (which read_geometry finds by the toolbar
# pictures as drawn, not as a dark palette shows them).
APP_RUNS=0
launch_app() {
  APP_RUNS=$((APP_RUNS + 1))
  APP_DIR=$WORK/app-$APP_RUNS
  mkdir -p "$APP_DIR"
  cp "$KIRLATOR" "$APP_DIR/kirlator"
  [[ -z ${APP_TABLE:-} ]] || cp "$APP_TABLE" "$APP_DIR/KIRLATOR.CHR"
  local out
  out=$("$X11PROBE" startup 30000 "$E2E_TITLE" -- "$APP_DIR/kirlator" "$@" 2>>"$WORK/app.log") ||
    { say "the window did not show: $out"; return 1; }
  APP_PID=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$out")
  WID=$(sed -n 's/.*wid=\(0x[0-9a-f]*\).*/\1/p' <<<"$out")
  STARTUP_MS=$(sed -n 's/.*frame_ms=\([0-9.]*\).*/\1/p' <<<"$out")
  # The window manager may still be placing it: wait until it has the input focus.
  wait_for 30 app_focused || xdotool windowactivate "$WID" 2>/dev/null
}

app_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == $((WID)) ]]; }
# A program that has ended can stay a zombie for a while (its parent, x11probe, is gone
# and the reaper takes its time): that counts as ended.
app_alive() { kill -0 "$APP_PID" 2>/dev/null && [[ $(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null) != Z ]]; }

# The window's size and where its controls are, found from its pixels.
read_geometry() {
  read_geometry_quick
  read_buttons || return 1
  read_strip
}

# Toolbar buttons by their pictures: sets BTN_NEW ... BTN_EXIT to the centre of each.
# The pictures are looked for as ICONS/NAME$ICON_SIZE.xpm: ICON_SIZE is empty for the
# 16 x 16 drawings and 32 for the ones shown at a scale factor of 2.
read_buttons() {
  local name xy size=${ICON_SIZE:-16}
  for name in new open save latin cyrillic stop cut copy paste exit; do
    xy=$("$X11PROBE" locate "$WID" "$ICONS/$name${ICON_SIZE:-}.xpm" 0 $((size * 5)) | head -n 1) ||
      { say "toolbar picture $name${ICON_SIZE:-} not found on the window"; return 1; }
    printf -v "BTN_${name^^}" '%s' "$((${xy% *} + size / 2)) $((${xy#* } + size / 2))"
  done
}

# The splitter strip is the gap of window background in the panes' left frame line.
# Sets TEXT1_TOP (first row of the source pane), STRIP_TOP, STRIP_H, TEXT2_BOTTOM.
read_strip() {
  local y0=$(( ${BTN_NEW#* } + 12 )) y1=$((WIN_H - 1)) bg x
  bg=$("$X11PROBE" column "$WID" 1 $((WIN_H / 2)) $((WIN_H / 2)) | awk '{print $3}')
  FRAME_X=
  for x in 1 2 3 4 5 6 7 8; do
    if [[ $("$X11PROBE" column "$WID" "$x" $((WIN_H / 3)) $((WIN_H / 3)) | awk '{print $3}') != "$bg" ]]; then
      FRAME_X=$x
      break
    fi
  done
  [[ -n $FRAME_X ]] || { say "no pane frame found"; return 1; }
  # Runs down the frame line: the source pane's frame, the strip (background), the
  # result pane's frame.
  eval "$("$X11PROBE" column "$WID" "$FRAME_X" "$y0" "$y1" | awk -v bg="$bg" '
    state == 0 && $3 != bg && $2 > 20 {print "TEXT1_TOP=" $1; state = 1; next}
    state == 1 && $3 == bg {print "STRIP_TOP=" $1; print "STRIP_H=" $2; state = 2; next}
    state == 2 && $3 != bg && $2 > 20 {print "TEXT2_BOTTOM=" $1 + $2; state = 3}')"
  [[ -n ${STRIP_TOP:-} && -n ${TEXT2_BOTTOM:-} ]] || { say "no splitter strip found"; return 1; }
}

# Pane centres (source above the strip, result below), for clicks.
src_xy() { echo "$((WIN_W / 2)) $(((TEXT1_TOP + STRIP_TOP) / 2))"; }
res_xy() { echo "$((WIN_W / 2)) $(((STRIP_TOP + STRIP_H + TEXT2_BOTTOM) / 2))"; }

click_at() { xdotool mousemove --window "$WID" $1 click 1; }

# Puts TEXT-FILE on the clipboard; xclip serves it until another owner takes over.
clip_put() {
  xclip -quiet -selection clipboard -i "$1" 2>/dev/null &
  CLIP_PID=$!
  wait_for 30 bash -c "xclip -o -selection clipboard 2>/dev/null | cmp -s - '$1'"
}

# Pastes TEXT-FILE into the emptied source pane and returns once the pane shows
# text, that is once the program has fetched it: until then the clipboard's owner
# must neither end nor be replaced (the next copy puts a marker there), or a program
# slow to read its keys would paste nothing or the marker.
paste_into_source() {
  clip_put "$1"
  click_at "$(src_xy)"
  xdotool key ctrl+a Delete
  wait_for 30 source_blank || say "the source pane did not empty"
  xdotool key ctrl+v
  wait_for 30 source_shows_text || say "nothing showed in the source pane after the paste"
  kill "$CLIP_PID" 2>/dev/null
}
source_shows_text() { ! source_blank; }
# Whether the source pane shows nothing: one colour in a band at its left, right of
# the caret, above where a horizontal scroll bar could be.
source_blank() {
  local top=$((TEXT1_TOP + 3))
  [[ $("$X11PROBE" colours "$WID" $((FRAME_X + 10)) "$top" 80 $((STRIP_TOP - top - 22))) == 1 ]]
}

# Copies a pane (click into it, select all, copy) and prints the clipboard. The
# clipboard is first set to a marker, so a copy that did not happen never passes for
# an empty pane.
pane_text() {
  local where=$1 marker=$WORK/marker
  printf '\x01marker\x01' >"$marker"
  clip_put "$marker"
  click_at "$($where)"
  xdotool key ctrl+a ctrl+c
  local deadline=$((SECONDS + 30))
  while [[ $SECONDS -lt $deadline ]]; do
    local now
    now=$(xclip -o -selection clipboard 2>/dev/null; echo x)
    now=${now%x}
    if [[ $now != $'\x01marker\x01' ]]; then printf '%s' "$now"; kill "$CLIP_PID" 2>/dev/null; return 0; fi
    sleep 0.05
  done
  kill "$CLIP_PID" 2>/dev/null
  return 1
}

# Waits until a pane holds exactly the bytes of FILE.
pane_equals_file() {
  local where=$1 file=$2 deadline=$((SECONDS + ${3:-30}))
  while [[ $SECONDS -lt $deadline ]]; do
    pane_text "$where" >"$WORK/pane-copy" && cmp -s "$WORK/pane-copy" "$file" && return 0
    sleep 0.1
  done
  say "pane holds $(wc -c <"$WORK/pane-copy") bytes, expected $(wc -c <"$file"): $(cmp "$WORK/pane-copy" "$file" 2>&1)"
  return 1
}

# Waits until a pane holds exactly EXPECTED (checked by copying it out).
pane_equals() {
  local where=$1 expected=$2 deadline=$((SECONDS + ${3:-30})) got
  while [[ $SECONDS -lt $deadline ]]; do
    got=$(pane_text "$where"; echo x); got=${got%x}
    [[ $got == "$expected" ]] && return 0
    sleep 0.1
  done
  say "pane text: $(head -c 200 <<<"$got")"
  return 1
}

# The menu through its access letters: menu_key Cyrillic_ka Cyrillic_el.
# A menu is open when the program shows one more window than before.
menu_key() {
  MENU_N0=$(visible_windows)
  xdotool key "alt+$1" && wait_for 30 menu_open && xdotool key "${@:2}"
}
visible_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
menu_open() { (($(visible_windows) > MENU_N0)); }

# With a time limit: import waits for a click to pick a window when the one named has
# gone.
screenshot() {
  xwininfo -id "${2:-$WID}" >/dev/null 2>&1 && timeout 10 import -window "${2:-$WID}" "$1" 2>/dev/null
}

# Compares SHOT with REFERENCE, the clock and date panels masked; NAME names the masked
# copy and the difference image. With E2E_UPDATE_REFERENCE=1 the masked shot becomes the
# reference. A blinking caret is about 20 pixels; the sparsest toolbar picture (Л) is 89,
# a word of the menu 300, a broken layout thousands.
compare_with_reference() {
  local shot=$1 name=$2 mask="fill black rectangle $((WIN_W - 130)),$((WIN_H - 24)) $WIN_W,$WIN_H"
  convert "$shot" -draw "$mask" "$WORK/$name-masked.png"
  if [[ ${E2E_UPDATE_REFERENCE:-} == 1 ]]; then
    mkdir -p "$(dirname "$REFERENCE")"
    cp "$WORK/$name-masked.png" "$REFERENCE"
    say "reference updated: $REFERENCE"
    return 0
  fi
  [[ -f $REFERENCE ]] || { say "no reference screenshot $REFERENCE"; return 1; }
  local ae
  ae=$(compare -metric AE -fuzz 12% "$WORK/$name-masked.png" "$REFERENCE" "$ART/$name-diff.png" 2>&1 >/dev/null)
  ae=${ae%% *}
  say "$name screenshot differs from the reference in $ae pixels"
  [[ $ae =~ ^[0-9]+$ ]] && ((ae <= 40))
}

# The window manager's frame of WID: prints "X Y W H" of the outer frame.
frame_geometry() {
  local ext
  ext=$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r l r t b <<<"$ext"
  read_geometry_quick
  echo "$((WIN_X - l)) $((WIN_Y - t)) $((WIN_W + l + r)) $((WIN_H + t + b))"
}

read_geometry_quick() {
  eval "$(xwininfo -id "$WID" | awk '/Absolute upper-left X/{print "WIN_X="$4}
    /Absolute upper-left Y/{print "WIN_Y="$4} /Width:/{print "WIN_W="$2} /Height:/{print "WIN_H="$2}')"
}
