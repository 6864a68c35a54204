#!/usr/bin/env bash
# Takes the README's screenshots of the real program in a virtual display and
# writes them to docs/*.png. Run it again after a change to what they show.
# Needs the build (scripts/setup.sh makes it) and xvfb, xdotool, imagemagick.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="$here/${QUILLET_BUILD_DIR:-build}/quillet32"
sample="$here/docs/sample"
out="$here/docs"
[ -x "$program" ] || "$here/scripts/setup.sh"
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

# A free display of our own, and a runtime folder of our own so that the
# editor started here never joins one already running elsewhere.
display=91
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
runtime="$(mktemp -d)"
# The sample sources under a short, neutral folder (it shows in the captions).
work=/tmp/quillet32-screenshots
rm -rf "$work" && mkdir -p "$work" && cp -r "$sample" "$work/src"
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$runtime" "$work"
}
trap cleanup EXIT
export DISPLAY=":$display" XDG_RUNTIME_DIR="$runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Keys typed into the editor, then a pause for it to draw.
keys() {
    xdotool key --delay 80 "$@"
    sleep 0.6
}
shot() {
    import -window "$window" "$out/$1"
    echo "wrote docs/$1"
}

cd "$work/src"
"$program" -qwindowgeometry 1000x640+0+0 wordcount.c &
editor_pid=$!
window=""
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name '^Quillet32$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "screenshots.sh: the editor's window did not appear"; exit 1; }
xdotool windowfocus --sync "$window" mousemove --window "$window" 500 300
sleep 1

# 1. Two views of the C file side by side, coloured: Window > Open Copy
#    adds a second view, which goes to the file's end; Window > Tile >
#    Vertical puts them side by side.
keys alt+w o
keys ctrl+End Up Up Up Up Up Up Up Up Up Up
keys alt+w t v
shot views.png

# 2. Files handed to the running editor by a second command, which ends at
#    once: they join the window list, and the last one is shown.
"$program" wordcount.h report.py
sleep 1
shot handed-over.png

# 3. A definition opened by F4: the caret on the call of table_add in main
#    (line 82, the first word after the indentation), F4 opens a new view on
#    its definition captioned "<table_add>, in" and the path; Esc drops it.
keys alt+1
keys ctrl+Home $(printf 'Down %.0s' $(seq 81)) Home F4
shot definition.png
keys Escape

# 4. Word completion in the C file: Ctrl+Enter after "cou" offers the words
#    of both open files that begin with it (count, counts from report.py)
#    and the Windows catalogue's names that contain it. Alt+Enter closes
#    the list, and the typing is undone.
keys alt+1
keys ctrl+Home $(printf 'Down %.0s' $(seq 10)) End Return c o u ctrl+Return
# The list is a window of its own: the screen is taken where the frame is.
import -window root -crop 1000x640+0+0 +repage "$out/completion.png"
echo "wrote docs/completion.png"
keys alt+Return ctrl+z ctrl+z ctrl+z ctrl+z

# The dialogs and call tips are windows of their own too. With no window
# manager in the virtual display, a dialog gets the keyboard from us.
dialog_keys() {
    local title="$1" found=""
    shift
    for _ in $(seq 50); do
        found="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)" && [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || { echo "screenshots.sh: the dialog \"$title\" did not appear"; exit 1; }
    xdotool windowfocus --sync "$found"
    [ $# -eq 0 ] || keys "$@"
}
shot_screen() {
    import -window root -crop "${2:-1000}x640+0+0" +repage "$out/$1"
    echo "wrote docs/$1"
}

# 5. Shift+Enter on the call of table_add: its defining line in a call tip.
keys ctrl+Home $(printf 'Down %.0s' $(seq 81)) Home shift+Return
shot_screen calltip.png 1280
keys alt+Return

# 6. F5 opens the Lookup dialog with the last word looked up; typing
#    "hash" drops the list of the words of all open files that hold it.
keys F5
dialog_keys "Lookup Definition" ctrl+a h a s h
shot_screen lookup-dialog.png
keys Escape Escape

# 7. Find, Replace and Go To, each on the C file.
keys ctrl+f
dialog_keys Find ctrl+a l e n g t h
keys Escape
shot_screen find.png
keys Escape
keys ctrl+h
dialog_keys Replace ctrl+a w o r d Tab t e r m
shot_screen replace.png
keys Escape
keys ctrl+g
dialog_keys "Go To"
shot_screen go-to.png
keys Escape
