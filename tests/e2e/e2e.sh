#!/usr/bin/env bash
# End-to-end test of the window program in a real X11 session (Xvfb and openbox),
# driven only from outside, the way a user meets it: pointer and keys through xdotool,
# the clipboard through xclip, the always-on-top state through xprop, the layout and
# progress indicator through the window's pixels.
#
# usage: e2e.sh KIRLATOR X11PROBE ARTEFACT_DIR
# Screenshots (idle, during a conversion, the about window, and one of any failure)
# are left in ARTEFACT_DIR. With E2E_UPDATE_REFERENCE=1 the idle screenshot becomes
# the stored reference instead of being compared with it.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export KIRLATOR=$1 X11PROBE=$2 ART=$3
export ICONS=$here/../../ui/main/icons
REFERENCE=$here/reference/idle.png

for tool in Xvfb openbox xdotool xclip xprop xwininfo import compare convert iconv; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/kirlator-e2e.XXXXXX)
export WORK
mkdir -p "$ART" "$WORK/docs"
rm -f "$ART"/*.png
# shellcheck source=lib.sh
source "$here/lib.sh"
trap 'stop_x; rm -rf "$WORK"' EXIT

PASSED=0
FAILED=0
pass() { PASSED=$((PASSED + 1)); say "ok: $*"; }
fail() {
  FAILED=$((FAILED + 1))
  say "FAILED: $*"
  [[ -n ${WID:-} ]] && screenshot "$ART/failure-$FAILED.png"
  return 1
}
# Ends the run when a step that later steps rely on fails.
must() { "$@" || { say "cannot go on"; summary; exit 1; }; }
summary() { say "e2e: $PASSED passed, $FAILED failed"; }

# ---- texts, written out in full so that the test does not use the program's table ----

PANGRAM='Съешь же ещё этих мягких французских булок, да выпей чаю.'
PANGRAM_LAT="S'esh' zhe eschyo e'tix myagkix francuzskix bulok, da vypej chayu."
TYPED_LAT='Zdravstvuj, mir! Schuka i yozh.'
TYPED_CYR='Здравствуй, мир! Щука и ёж.'
# 655 lines of 98 characters and a line feed, which a paste turns into CR LF as a
# typed line break is: the pane's 65,500 characters. A copy gives the line feeds back.
LINE='Съешь же ещё этих мягких французских булок да выпей чаю. Широкая электрификация южных губерний ура'
LINE_LAT="S'esh' zhe eschyo e'tix myagkix francuzskix bulok da vypej chayu. Shirokaya e'lektrifikaciya yuzhnyx gubernij ura"
for _ in $(seq 655); do printf '%s\n' "$LINE"; done >"$WORK/big.txt"
for _ in $(seq 655); do printf '%s\n' "$LINE_LAT"; done >"$WORK/big-lat.txt"
# A conversion of the full pane with the built-in table is over within a few
# milliseconds, too soon for input sent once its indicator shows. The steps that act
# during a conversion use a table whose Latin is each letter's spelling 24 times over:
# the text grows to about 20 times its size row by row, and the conversion takes tens
# of milliseconds. Its result, worked out here letter by letter (no Latin it inserts
# holds a Cyrillic letter, so the rows cannot act on each other), capitals with the
# first Latin letter capitalised.
LONG_TABLE=$WORK/long.chr
for row in 'а a' 'б b' 'в v' 'г g' 'д d' 'е e' 'ё yo' 'ж zh' 'з z' 'и i' 'й j' 'к k' 'л l' \
  'м m' 'н n' 'о o' 'п p' 'р r' 'с s' 'т t' 'у u' 'ф f' 'х x' 'ц c' 'ч ch' 'ш sh' 'щ sch' \
  'ъ "' 'ы y' "ь '" "э e'" 'ю yu' 'я ya'; do
  latin=${row#* }
  printf '%s ' "${row%% *}"
  for _ in $(seq 24); do printf '%s' "$latin"; done
  printf '\n'
done >"$LONG_TABLE"
TABLE=$LONG_TABLE perl -CSD -ne '
  BEGIN {
    open my $t, "<:encoding(UTF-8)", $ENV{TABLE} or die "$ENV{TABLE}: $!";
    while (<$t>) { chomp; my ($c, $l) = /^(.) (.*)$/; $m{$c} = $l }
  }
  s/(\p{Cyrillic})/exists $m{lc $1} ? ($1 eq lc $1 ? $m{$1} : ucfirst $m{lc $1}) : $1/ge;
  print' "$WORK/big.txt" >"$WORK/big-long.txt"
printf '%s' "$PANGRAM" >"$WORK/pangram.txt"
# A Windows-1251 file with ё (0xB8), capitals and an em dash (0x97).
printf '%s' 'Ёжик в тумане — 1975' | iconv -f UTF-8 -t CP1251 >"$WORK/docs/source.txt"
OPENED='Ёжик в тумане — 1975'
SAVED_LAT='Yozhik v tumane — 1975'

# ---- helpers of this scenario ----

# The progress indicator's place: the part of the toolbar left of the font-size list.
progress_rect() {
  local y=${BTN_LATIN#* }
  echo "$((WIN_W - 182)) $((y - 9)) 120 18"
}
# Whether the result pane shows nothing (one colour inside its frame, away from a caret).
# Whether the result pane shows nothing: one colour in a band at its left, where any
# text starts and which the about window (centred on the screen) does not cover.
result_empty() {
  local top=$((STRIP_TOP + STRIP_H + 3))
  [[ $("$X11PROBE" colours "$WID" $((FRAME_X + 10)) "$top" 80 $((TEXT2_BOTTOM - top - 22))) == 1 ]]
}
progress_hidden() {
  local r; r=$(progress_rect)
  cmp -s <(crop_of_window $r) <(convert "$ART/idle.png" -crop "$(rect_geom $r)" +repage rgb:-)
}
strip_within() { read_strip 2>/dev/null && ((STRIP_TOP >= $1 && STRIP_TOP <= $2)); }
rect_geom() { echo "${3}x${4}+${1}+${2}"; }
# import waits for a click to pick a window when the one named is gone (a program that
# is closing): a window that has gone is no crop at once, and one that goes meanwhile
# is ended by the time limit.
crop_of_window() {
  xwininfo -id "$WID" >/dev/null 2>&1 || return 1
  timeout 10 import -window "$WID" png:- 2>/dev/null | convert - -crop "$(rect_geom "$@")" +repage rgb:- 2>/dev/null
}
status_panel_rect() { echo "4 $((WIN_H - 18)) 200 14"; }
above_state() { xprop -id "$WID" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
not_above_state() { ! above_state; }
app_gone() { ! app_alive; }
window_named() { [[ -n $("$X11PROBE" find "$1") ]]; }
window_not_named() { [[ -z $("$X11PROBE" find "$1") ]]; }

# ---- the scenario ----

must start_x
must start_app

if [[ -f $APP_DIR/KIRLATOR.CHR && $(stat -c %s "$APP_DIR/KIRLATOR.CHR") == 174 ]]; then
  pass "the table file is made beside the program on the first start"
else
  fail "no 174-byte KIRLATOR.CHR in the program's folder"
fi

read -r fx fy fw fh <<<"$(frame_geometry)"
cx=$((fx + fw / 2 - 512)); cy=$((fy + fh / 2 - 384))
if ((${cx#-} <= 2 && ${cy#-} <= 2)); then
  pass "the window starts centred on the screen"
else
  fail "the window's frame $fx,$fy ${fw}x$fh is not centred on 1024x768"
fi
above_state && pass "the window starts always on top" || fail "_NET_WM_STATE_ABOVE missing at start"

# Idle look: pointer away from the window, compared with the reference (best of three
# shots half a second apart, as the caret blinks).
xdotool mousemove 2 2
idle_ok=1
for attempt in 1 2 3; do
  screenshot "$ART/idle.png"
  if compare_with_reference "$ART/idle.png" idle; then idle_ok=0; break; fi
  sleep 0.5
done
((idle_ok == 0)) && pass "the idle window looks like the reference" ||
  fail "the idle window differs from the reference (see idle-diff.png)"

# Typing Latin text and converting it with the menu (Кодировка, Ки&риллица).
click_at "$(src_xy)"
xdotool key ctrl+a Delete
xdotool type --delay 15 "$TYPED_LAT"
pane_equals src_xy "$TYPED_LAT" && pass "typed text reaches the source pane" || fail "typing into the source pane"
menu_key Cyrillic_ka Cyrillic_er
pane_equals res_xy "$TYPED_CYR" && pass "the menu converts into Cyrillic" || fail "menu conversion into Cyrillic"

# Pasting a Russian text and converting it with toolbar button 5.
paste_into_source "$WORK/pangram.txt"
pane_equals src_xy "$PANGRAM" && pass "pasted text reaches the source pane" || fail "pasting into the source pane"
click_at "$BTN_LATIN"
pane_equals res_xy "$PANGRAM_LAT" && pass "toolbar button 5 converts into Latin" || fail "toolbar conversion into Latin"

# With the source empty, a conversion changes nothing.
click_at "$(src_xy)"
xdotool key ctrl+a Delete
click_at "$BTN_LATIN"
sleep 0.3
pane_equals res_xy "$PANGRAM_LAT" 3 && pass "an empty source leaves the result as it was" ||
  fail "converting an empty source changed the result"

# Always on top, switched off and on through the menu (the entry above the last,
# "Параметры..."); the window stays where it is.
read_geometry_quick; before="$WIN_X $WIN_Y $WIN_W $WIN_H"
menu_key Cyrillic_ka Up Up Return
wait_for 30 not_above_state && pass "unchecking Поверх остальных окон leaves the top band" ||
  fail "_NET_WM_STATE_ABOVE still set after unchecking"
menu_key Cyrillic_ka Up Up Return
wait_for 30 above_state && pass "checking it again puts the window back on top" ||
  fail "_NET_WM_STATE_ABOVE not set after checking again"
read_geometry_quick
[[ "$WIN_X $WIN_Y $WIN_W $WIN_H" == "$before" ]] && pass "switching the top band neither moves nor resizes" ||
  fail "the window moved or resized: $before -> $WIN_X $WIN_Y $WIN_W $WIN_H"

# A full pane: 65,500 characters pasted and converted.
paste_into_source "$WORK/big.txt"
pane_equals_file src_xy "$WORK/big.txt" && pass "65,500 pasted characters reach the source pane" ||
  fail "the full text did not reach the source pane"
click_at "$BTN_LATIN"
pane_equals_file res_xy "$WORK/big-lat.txt" && pass "the full pane converts into Latin" ||
  fail "the full pane's conversion into Latin"

# The steps during a conversion, in a program started with the long table.
kill "$APP_PID"; wait_for 30 app_gone
APP_TABLE=$LONG_TABLE must start_app
read -r px py pw ph <<<"$(progress_rect)"
paste_into_source "$WORK/big.txt"
pane_equals_file src_xy "$WORK/big.txt" || fail "the full text did not reach the long table's program"

# During a conversion: as soon as the progress indicator shows, open the about
# window, which holds the conversion in its yield. Then the main window shows the
# indicator and the about window is up: both are photographed. x11probe presses the
# keys itself the moment the indicator shows; on a busy machine the conversion may
# still end before the program reads them. That shows as an about window over an
# idle main window with the full result, and the step is tried again, at most five
# times. A window that does not hold the conversion looks the same every time.
read -r px py pw ph <<<"$(progress_rect)"
about_title='О Программе "Кирлатор"'
about_drawn() {
  local w h
  eval "$(xwininfo -id "$about" | awk '/Width:/{print "w="$2} /Height:/{print "h="$2}')"
  (($("$X11PROBE" colours "$about" 0 0 "$w" "$h" 2>/dev/null || echo 0) > 2))
}
indicator_shown() {
  ! cmp -s <(crop_of_window $px $py $pw $ph) \
            <(convert "$ART/idle.png" -crop "$(rect_geom $px $py $pw $ph)" +repage rgb:-)
}
about_step=
for attempt in 1 2 3 4 5; do
  xdotool mousemove 2 2
  sleep 0.2
  if ! "$X11PROBE" watch "$WID" "$px" "$py" "$pw" "$ph" 5000 \
      --run "xdotool mousemove --window $WID $BTN_LATIN click 1" \
      --then-keys "alt+Cyrillic_pe Right Return" >/dev/null; then
    # The indicator came and went between two looks at it.
    if pane_equals_file res_xy "$WORK/big-long.txt" 10; then
      say "the conversion ended before the indicator was seen (attempt $attempt): trying again"
      continue
    fi
    about_step="the progress indicator did not show and the conversion gave no result"
    break
  fi
  if ! wait_for 30 window_named "$about_title"; then
    about_step="the about window did not open during the conversion"
    break
  fi
  about=$("$X11PROBE" find "$about_title" | head -n 1)
  wait_for 30 about_drawn || say "the about window shows no drawing yet"
  if ! indicator_shown && ! result_empty; then
    say "the conversion had ended before the about window opened (attempt $attempt): trying again"
    xdotool key Return
    wait_for 30 window_not_named "$about_title" || { about_step="the about window did not close on Enter"; break; }
    continue
  fi
  about_step=open
  break
done
if [[ $about_step == open ]]; then
  read -r fx fy fw fh <<<"$(frame_geometry)"
  import -window root -crop "${fw}x$fh+$fx+$fy" +repage "$ART/during-conversion.png"
  screenshot "$ART/about.png" "$about"
  if indicator_shown; then
    pass "the progress indicator shows during a conversion"
  else
    fail "no progress indicator in the screenshot during the conversion"
  fi
  result_empty && pass "the result pane is empty while the conversion runs" ||
    fail "the result pane is not empty during the conversion"
  xdotool key Return
  wait_for 30 window_not_named "$about_title" && pass "Enter closes the about window" ||
    fail "the about window did not close on Enter"
  pane_equals_file res_xy "$WORK/big-long.txt" &&
    pass "the conversion held by the about window delivers its result afterwards" ||
    fail "no result after the about window closed"
else
  fail "${about_step:-the about window never opened during a conversion in 5 attempts}"
fi

# Stop: toolbar button 7 clicked (by x11probe) as soon as the indicator shows. The
# result pane (which held the last result) must be left empty. A stop that came too
# late for the pass, or a pass over before the indicator was seen, is tried again,
# at most five times.
stopped=1
for attempt in 1 2 3 4 5; do
  "$X11PROBE" watch "$WID" "$px" "$py" "$pw" "$ph" 5000 \
    --run "xdotool mousemove --window $WID $BTN_LATIN click 1" \
    --then-click $BTN_STOP >/dev/null
  wait_for 30 progress_hidden
  if result_empty; then stopped=0; break; fi
  say "stop came too late (attempt $attempt)"
done
((stopped == 0)) && pass "Stop during a conversion leaves the result pane empty" ||
  fail "Stop did not stop the conversion"
screenshot "$ART/after-stop.png"

# The rest with the built-in table again.
kill "$APP_PID"; wait_for 30 app_gone
must start_app

# The splitter strip, dragged with the left button; clamped at 1000 twips (67 px)
# for either pane, and the drag ends at the clamp.
read_strip; s0=$STRIP_TOP; x=$((WIN_W / 2))
xdotool mousemove --window "$WID" "$x" $((s0 + 1)) mousedown 1 mousemove --window "$WID" "$x" $((s0 + 31))
wait_for 30 strip_within $((s0 + 29)) $((s0 + 31)) && pass "dragging the strip 30 px down moves it 30 px" ||
  fail "strip at $STRIP_TOP after a 30 px drag from $s0"
xdotool mouseup 1

s1=$STRIP_TOP
xdotool mousemove --window "$WID" "$x" $((s1 + 1)) mousedown 3 mousemove --window "$WID" "$x" $((s1 + 41))
sleep 0.3
xdotool mouseup 3
read_strip
((STRIP_TOP == s1)) && pass "the right button does not drag the strip" || fail "right-button drag moved the strip to $STRIP_TOP"

# Past the least height in one move: the strip stops there, and once it has, moving
# on with the button still held changes nothing.
xdotool mousemove --window "$WID" "$x" $((s1 + 1)) mousedown 1 mousemove --window "$WID" "$x" $((TEXT1_TOP + 5))
wait_for 30 strip_within $((TEXT1_TOP + 66)) $((TEXT1_TOP + 68)) &&
  pass "dragged up, the source pane stops at 1000 twips" ||
  fail "source pane $((STRIP_TOP - TEXT1_TOP)) px high after dragging past its least height"
xdotool mousemove --window "$WID" "$x" $((TEXT1_TOP + 120))
sleep 0.3
xdotool mouseup 1
read_strip
((STRIP_TOP - TEXT1_TOP >= 66 && STRIP_TOP - TEXT1_TOP <= 68)) && pass "the drag ends at the clamp" ||
  fail "the strip followed the pointer after the clamp, to $STRIP_TOP"

result_at_least() { read_strip 2>/dev/null && h2=$((TEXT2_BOTTOM - STRIP_TOP - STRIP_H)) && ((h2 >= 66 && h2 <= 68)); }
xdotool mousemove --window "$WID" "$x" $((STRIP_TOP + 1)) mousedown 1 mousemove --window "$WID" "$x" $((WIN_H - 5))
wait_for 30 result_at_least && pass "dragged down, the result pane stops at 1000 twips" ||
  fail "result pane $h2 px high after dragging past its least height"
xdotool mouseup 1

# Too small a window comes back to the least outer size, 7000 x 4000 twips.
read_geometry_quick; w0=$WIN_W; h0=$WIN_H
xdotool windowsize "$WID" 300 200
# The window's outer size is read two ways: with the window manager's frame, or as
# the program's own top-level window (menu bar included), which is all it can size.
at_least_size() {
  read -r _ _ fw fh <<<"$(frame_geometry)"
  ((fw >= 466 && fh >= 266))
}
# The window manager may take its time over the request: wait for the least size
# itself, not merely for a size no smaller than it (which the window had before).
at_least_size_only() {
  at_least_size && read_geometry_quick && (((fw <= 469 || WIN_W <= 469) && (fh <= 269 || WIN_H <= 269)))
}
if wait_for 30 at_least_size_only; then
  pass "a window made too small comes back to ${WIN_W}x$WIN_H (${fw}x$fh framed), 7000 x 4000 twips"
elif at_least_size; then
  fail "the least size is ${WIN_W}x$WIN_H (${fw}x$fh framed), not 467x267"
else
  fail "the window stayed at ${fw}x$fh"
fi
xdotool windowsize "$WID" "$w0" "$h0"
size_back() { read_geometry_quick; ((WIN_W == w0 && WIN_H == h0)); }
wait_for 30 size_back
# The controls are found again once the window has been drawn at its new size: two
# readings in a row agree.
geometry_settled() {
  read_geometry 2>/dev/null || return 1
  local first="$BTN_NEW $BTN_EXIT $FRAME_X $TEXT1_TOP $STRIP_TOP $STRIP_H $TEXT2_BOTTOM"
  sleep 0.1
  read_geometry 2>/dev/null &&
    [[ "$BTN_NEW $BTN_EXIT $FRAME_X $TEXT1_TOP $STRIP_TOP $STRIP_H $TEXT2_BOTTOM" == "$first" ]]
}
wait_for 30 geometry_settled
must read_geometry

# Opening a file through the real dialog: the name typed, Enter pressed.
open_title='Открыть исходный текст'
click_at "$BTN_OPEN"
if wait_for 30 window_named "$open_title"; then
  dlg=$("$X11PROBE" find "$open_title" | head -n 1)
  dialog_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == $((dlg)) ]]; }
  wait_for 30 dialog_focused
  xdotool key ctrl+a
  xdotool type --delay 10 "$WORK/docs/source.txt"
  xdotool key Return
  # A first Return may only close the name completer's list; a second goes to the
  # dialog only while it still has the focus, never to the window behind it.
  wait_for 10 window_not_named "$open_title" ||
    { dialog_focused && xdotool key Return; wait_for 30 window_not_named "$open_title"; }
  pane_equals src_xy "$OPENED" && pass "a Windows-1251 file opened through the dialog fills the source pane" ||
    fail "the opened file is not in the source pane"
else
  fail "the open dialog did not appear"
fi

# Saving through the real dialog: a name without extension gets .txt.
click_at "$BTN_LATIN"
pane_equals res_xy "$SAVED_LAT" || fail "converting the opened text"
save_title='Сохранить перекодированный текст'
click_at "$BTN_SAVE"
if wait_for 30 window_named "$save_title"; then
  dlg=$("$X11PROBE" find "$save_title" | head -n 1)
  dialog_focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == $((dlg)) ]]; }
  wait_for 30 dialog_focused
  xdotool key ctrl+a
  xdotool type --delay 10 "$WORK/docs/result"
  xdotool key Return
  # A first Return may only close the name completer's list; a second goes to the
  # dialog only while it still has the focus, never to the window behind it.
  wait_for 10 window_not_named "$save_title" ||
    { dialog_focused && xdotool key Return; wait_for 30 window_not_named "$save_title"; }
  printf '%s' "$SAVED_LAT" | iconv -f UTF-8 -t CP1251 >"$WORK/expected-saved"
  if wait_for 30 cmp -s "$WORK/docs/result.txt" "$WORK/expected-saved"; then
    pass "the result saved through the dialog is result.txt in Windows-1251"
  else
    fail "result.txt missing or wrong: $(od -c "$WORK/docs/result.txt" 2>&1 | head -n 3)"
  fi
else
  fail "the save dialog did not appear"
fi

# Closing during a conversion: the close request sent as soon as the indicator shows
# is refused; the status bar says "Выйти из программы" (the same pixels as the hint of
# toolbar button 13), and the result pane stays empty. With the long table again.
kill "$APP_PID"; wait_for 30 app_gone
APP_TABLE=$LONG_TABLE must start_app
read -r px py pw ph <<<"$(progress_rect)"
paste_into_source "$WORK/big.txt"
pane_equals_file src_xy "$WORK/big.txt" || fail "the full text did not reach the source pane again"
# The conversion is over either way once the indicator is gone or the program is.
conversion_over() { app_gone || progress_hidden; }
refused=1
for attempt in 1 2 3 4 5; do
  watched=0
  "$X11PROBE" watch "$WID" "$px" "$py" "$pw" "$ph" 5000 \
    --run "xdotool mousemove --window $WID $BTN_LATIN click 1" --then-close >/dev/null || watched=1
  # Refused: the program stays, with the result pane empty. Too late (the close came
  # after the pass, or the pass ended before the indicator was seen): the pass left
  # its full result, and the close, if sent, ends the program.
  wait_for 30 conversion_over || say "the progress indicator is still shown"
  if app_alive && result_empty; then
    screenshot "$ART/after-refused-close.png"
    refused=0
    break
  fi
  if ((watched == 0)) && ! wait_for 30 app_gone; then
    say "after the close request the program runs on with a result"
    break
  fi
  if ((watched != 0)) && ! pane_equals_file res_xy "$WORK/big-long.txt" 10; then
    say "the progress indicator did not show and the conversion gave no result"
    break
  fi
  if ((watched != 0)); then
    say "the conversion ended before the indicator was seen (attempt $attempt): trying again"
    continue
  fi
  say "the close came after the conversion (attempt $attempt): starting again"
  APP_TABLE=$LONG_TABLE must start_app
  read -r px py pw ph <<<"$(progress_rect)"
  paste_into_source "$WORK/big.txt"
  pane_equals_file src_xy "$WORK/big.txt"
done
if ((refused == 0)); then
  pass "a close request during a conversion is refused and the conversion stops"
  crop_of_window $(status_panel_rect) >"$WORK/panel-after-close"
  xdotool mousemove --window "$WID" $BTN_EXIT
  shows_exit_hint() {
    crop_of_window $(status_panel_rect) >"$WORK/panel-exit-hint"
    cmp -s "$WORK/panel-after-close" "$WORK/panel-exit-hint"
  }
  wait_for 30 shows_exit_hint &&
    pass "the status bar says Выйти из программы after the refused close" ||
    fail "the status bar does not show the exit text after the refused close"
else
  fail "a close request during the conversion was not refused"
fi

# Closing while idle, with a real click on the window manager's close box.
read -r fx fy fw fh <<<"$(frame_geometry)"
xdotool mousemove $((fx + fw - 10)) $((fy + 10)) click 1
if wait_for 30 app_gone; then
  pass "the close box ends the idle program"
else
  fail "the program is still running after the close box"
fi
APP_PID=

summary
((FAILED == 0))
