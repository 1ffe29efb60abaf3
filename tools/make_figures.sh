#!/bin/bash
# Makes the pictures of docs/figures/ again from the examples: the real program in a virtual
# display, driven from the keyboard as a user drives it, and pages of its plot file converted by
# quorvane-plot. Run it by hand, as root (it installs what it needs), after a change that the
# pictures show; the tests do not run it.
set -euo pipefail
source "$(dirname "$0")/setup.sh"

# The virtual display's window manager, the keyboard, the screen shots and the PDF pages.
for tool in openbox xdotool import pdftoppm; do
    if ! command -v "$tool" >/dev/null; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            openbox xdotool imagemagick poppler-utils
        break
    fi
done

program="$QUORVANE_BUILD/src/app/program/quorvane"
converter="$QUORVANE_BUILD/src/plots/convert/quorvane-plot"
figures="$QUORVANE_ROOT/docs/figures"
# What the pictures show: an item of middle difficulty with an answer of partial knowledge, an
# item that the second group answers differently (examples/README.md), a subject of middle score.
OPTIONS_ITEM=16
COMPARE_ITEM=8
COMPARE_OPTION=1
CREDIBILITY_SUBJECT=4
mkdir -p "$figures"

# The run's own home: the file dialogs open in its quorvane/ folder, as they would in a user's.
# Its name is always the same, since the boxes of New and Analyze show it in the pictures.
work=/tmp/quorvane-figures
if ! mkdir -m 700 "$work" 2>/dev/null; then
    echo "make_figures: $work is there already (another run of this script?); remove it first" >&2
    exit 1
fi
projects="$work/quorvane"
mkdir -p "$projects"
cp "$QUORVANE_ROOT"/examples/*.dat "$projects/"

pids=()
finish() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap finish EXIT

# A display of its own, with a window manager so that windows have their frames and take the
# keyboard when they open.
display_number=$((90 + RANDOM % 100))
export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -wr -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# Started where ./run starts it, so that it reads the shipped plot settings.
(cd "$QUORVANE_ROOT/settings" && HOME="$work" LC_ALL=C.UTF-8 exec "$program") \
    >"$work/quorvane.log" 2>&1 &
pids+=($!)

answered=""
# Waits until a window of that title has the keyboard: a window not answered before, since a
# form that closes and opens again is a new window.
wait_for() {
    local title="$1" id name
    for _ in $(seq 300); do
        id="$(xdotool getactivewindow 2>/dev/null || true)"
        name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
        if [ "$name" = "$title" ] && [ "$id" != "$answered" ]; then
            answered="$id"
            sleep 0.4 # the window's first paint
            return 0
        fi
        sleep 0.1
    done
    echo "make_figures: waited 30 s for the window \"$title\"; \"$name\" has the keyboard" >&2
    exit 1
}

# Waits for the box "Printer failure" when the machine has no default printer, and closes it.
pass_printer_failure() {
    local id name
    for _ in $(seq 100); do
        id="$(xdotool getactivewindow 2>/dev/null || true)"
        name="$(xdotool getwindowname "$id" 2>/dev/null || true)"
        if [ "$id" != "$answered" ] && [ "$name" = "Error" ]; then
            answered="$id"
            xdotool key Return
            return 0
        fi
        [ "$id" != "$answered" ] && [ "$name" = "$1" ] && return 0
        sleep 0.1
    done
}

keys() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
menu() {
    xdotool windowactivate --sync "$main_window"
    keys "$1"
}

# Pictures small enough for the repository: 256 colours, no metadata.
save() { /usr/bin/convert - -strip PNG8:"$figures/$1.png"; }
# The whole screen, cut to the windows on it.
shot_screen() { import -window root png:- | /usr/bin/convert - -trim +repage png:- | save "$1"; }
# The window that has the keyboard, with its frame.
shot_window() { import -frame -window "$(xdotool getactivewindow)" png:- | save "$1"; }

main_window=""
for _ in $(seq 100); do
    main_window="$(xdotool search --name '^Quorvane98$' 2>/dev/null | head -1 || true)"
    [ -n "$main_window" ] && break
    sleep 0.1
done
[ -n "$main_window" ] || { echo "make_figures: the main window did not open" >&2; exit 1; }
sleep 1
shot_screen main-window

# New: the first group.
menu alt+n
wait_for NewFile
type_text "$projects/arithmetic.dat"
keys Return
wait_for "Information on New Test or Scale"
keys Tab
type_text "Example test, group 1"
keys Tab
type_text "Arithmetic"
shot_window new-titles
keys Return
wait_for "Information on Format of Data to be Analyzed"
shot_window new-format
keys Return
wait_for Finished
shot_window new-finished
keys Return

# Analyze with the options proposed.
menu alt+a
wait_for AnalyzeFile
keys Return
wait_for "Analysis Options"
shot_window analyze-options
keys Return
wait_for Finished
keys Return

# Display. The list keeps its last choice; Home goes to the first entry.
choose_entry() {
    keys Home
    for _ in $(seq "$1"); do keys Down; done
    keys Return
}
menu alt+d
wait_for DispFile
keys Return
pass_printer_failure "Next Display?"
wait_for "Next Display?"
shot_window display-list
choose_entry 0
wait_for "Next Item?"
type_text "$OPTIONS_ITEM"
keys Return
wait_for "Next Item?"
shot_screen display-options
keys Tab space # Quit
wait_for "Next Display?"
choose_entry 1
wait_for "Next Item?"
type_text "$OPTIONS_ITEM"
keys Return
wait_for "Next Item?"
shot_screen display-item
keys Tab space
wait_for "Next Display?"
choose_entry 6
wait_for "Next Display?"
shot_screen display-information
choose_entry 10
wait_for "Next Subject?"
type_text "$CREDIBILITY_SUBJECT"
keys Return
wait_for "Next Subject?"
shot_screen display-credibility
keys Tab space
wait_for "Next Display?"
keys Tab Tab space # Quit

# Score and Plot file.
menu alt+r
wait_for ScoreFile
keys Return
wait_for Finished
keys Return
menu alt+p
wait_for DispFile
keys Return
wait_for "Display Variable"
keys Return
wait_for Finished
keys Return

# The second group, made and analysed as the first.
menu alt+n
wait_for NewFile
type_text "$projects/arithmetic_group2.dat"
keys Return
wait_for "Information on New Test or Scale"
keys Tab
type_text "Example test, group 2"
keys Tab
type_text "Arithmetic"
keys Return
wait_for "Information on Format of Data to be Analyzed"
keys Return
wait_for Finished
keys Return
menu alt+a
wait_for AnalyzeFile
keys Return
wait_for "Analysis Options"
keys Return
wait_for Finished
keys Return

# Compare the two groups. In the navigation form Enter does nothing: OK is three tabs back from
# the item box.
menu alt+c
wait_for "Comparison of Files"
keys Return
wait_for "Files to Compare"
type_text "$projects/arithmetic.qv"
keys Return
wait_for "Files to Compare"
type_text "$projects/arithmetic_group2.qv"
keys Return
wait_for "Subgroup Labels for Compare Step"
keys Escape
pass_printer_failure "Next Comparison?"
wait_for "Next Comparison?"
choose_entry 0
wait_for "Next item and option to compare?"
type_text "$COMPARE_ITEM"
keys Tab
type_text "$COMPARE_OPTION"
keys shift+Tab shift+Tab shift+Tab shift+Tab space
wait_for "Next item and option to compare?"
shot_screen compare-options
keys Tab Tab space # Quit
wait_for "Next Comparison?"
keys Tab Tab Tab space # Quit

# Settings, left with Cancel.
menu alt+s
wait_for "Settings for Graphics Parameters"
shot_window settings
keys Escape

# Edit last: its Quit marks the project as not analysed.
menu alt+e
wait_for AnalyzeFile
keys Return
wait_for "Next Edit Type?"
choose_entry 1
wait_for "Next Item?"
keys Return
wait_for "Item Information"
type_text "Sum 1"
shot_window edit-item
keys Escape
wait_for "Next Item?"
type_text 0
keys Return
wait_for "Next Edit Type?"
choose_entry 2
wait_for Finished
keys Return
menu alt+x

# Pages of the plot file: the first page of option curves and the summary page.
"$converter" "$projects/arithmetic.qvw" -o "$work/pages.pdf"
pages="$(pdfinfo "$work/pages.pdf" | awk '/^Pages:/ { print $2 }')"
page_picture() {
    pdftoppm -png -r 75 -f "$1" -l "$1" -singlefile "$work/pages.pdf" "$work/page"
    save "$2" <"$work/page.png"
}
page_picture 1 plotfile-options-page
page_picture "$pages" plotfile-summary-page
echo "Pictures written to $figures"
