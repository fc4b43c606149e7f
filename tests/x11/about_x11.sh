#!/usr/bin/env bash
# Runs the about window's X11 program (about_x11) in a private X session with openbox:
#   about_x11.sh PROGRAM check         the checks; exit 0 when all passed
#   about_x11.sh PROGRAM screens DIR   screenshots of the about window and file dialogs
# Exits with 77 (skipped) when a tool of the session is missing.
set -euo pipefail
program=$1
shift
here=$(dirname "$0")
source "$here/x11_session.sh"
x11_start 1024x768
# A Russian user's desktop: dates and sizes in the file dialogs follow it.
export QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8
"$program" "$@"
