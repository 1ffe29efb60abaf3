#!/bin/bash
# Installs the build into fresh prefixes, as `cmake --install build --prefix PREFIX` does for a
# user, and checks what a desktop, man and a user of the examples rely on. One line for each
# fault; the status is 1 when there is any.
set -uo pipefail
build=$1
source_dir=$2
work=$(mktemp -d /tmp/qvinstallXXXXXX)
trap 'rm -rf "$work"' EXIT
faults=0

fault() {
    echo "FAILED: $*"
    faults=$((faults + 1))
}

same_file() {
    cmp -s "$1" "$2" || fault "$2 is not a copy of $1"
}

# The program a desktop starts from an entry's Exec value: the string escapes first (\\ is
# one backslash), then the quoting of an argument (\", \`, \$ and \\ inside double quotes),
# then %% for a percent sign.
exec_program() {
    local value=${1//\\\\/\\}
    if [[ $value == \"*\" ]]; then
        value=${value:1:${#value}-2}
        value=$(printf '%s' "$value" | sed -e 's/\\\([`"$\\]\)/\1/g')
    fi
    printf '%s' "${value//%%/%}"
}

# check_layout ROOT PREFIX: the files an install for PREFIX put under ROOT (the two differ for
# a staged install).
check_layout() {
    local root=$1 prefix=$2
    local share=$root/share

    [ -x "$root/bin/quorvane" ] || fault "$root/bin/quorvane is not an installed program"
    for program in "$root"/bin/*; do
        local name
        name=$(basename "$program")
        [[ $name == quorvane || $name == quorvane-* ]] ||
            fault "$program is installed, but it is no program of the user's"
        ldd "$program" 2>&1 | grep -q "not found" && fault "$program lacks a library"
        [ -f "$share/man/man1/$name.1" ] || fault "$program has no man page"
    done

    for settings in QVdisplay.txt QVprint.txt QVpostscript.txt; do
        same_file "$source_dir/settings/$settings" "$share/quorvane/$settings"
    done

    local entry=$share/applications/quorvane.desktop
    if [ -f "$entry" ]; then
        local validation
        validation=$(desktop-file-validate "$entry" 2>&1)
        if [ $? -ne 0 ] || [ -n "$validation" ]; then
            fault "desktop-file-validate finds fault with $entry: $validation"
        fi
        grep -qxF "Path=$prefix/share/quorvane" "$entry" ||
            fault "$entry does not start the program in $prefix/share/quorvane: $(grep '^Path=' "$entry")"
        local exec_line
        exec_line=$(grep '^Exec=' "$entry")
        [ "$(exec_program "${exec_line#Exec=}")" = "$prefix/bin/quorvane" ] ||
            fault "$entry does not start $prefix/bin/quorvane: $exec_line"
        local icon
        icon=$(sed -n 's/^Icon=//p' "$entry")
        [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "the icon $icon is not installed"
    else
        fault "no desktop entry $entry"
    fi

    local doc=$share/doc/quorvane
    for example in "$source_dir"/examples/*.dat "$source_dir"/examples/README.md; do
        same_file "$example" "$doc/examples/$(basename "$example")"
    done
    [ -f "$source_dir/docs/manual.md" ] && same_file "$source_dir/docs/manual.md" "$doc/manual.md"
    for figure in "$source_dir"/docs/figures/*; do
        [ -f "$figure" ] && same_file "$figure" "$doc/figures/$(basename "$figure")"
    done
    # Every picture the installed manual shows is installed beside it.
    if [ -f "$doc/manual.md" ]; then
        for picture in $(grep -o '](figures/[^)]*)' "$doc/manual.md" | sed 's/^](//; s/)$//'); do
            [ -f "$doc/$picture" ] || fault "the manual $doc/manual.md shows $picture, which is not installed"
        done
    fi

    for page in "$source_dir"/docs/man/*.1; do
        local installed
        installed=$share/man/man1/$(basename "$page")
        same_file "$page" "$installed"
        [ -f "$installed" ] || continue
        local warnings
        warnings=$(groff -man -ww -z "$installed" 2>&1)
        warnings+=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$installed" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fault "$installed renders with warnings: $warnings"
    done
}

install_into() {
    if ! "$@" >"$work/install.log" 2>&1; then
        fault "$* failed"
        cat "$work/install.log"
        return 1
    fi
}

# A plain prefix, one with characters that the desktop entry must quote, and a staged install
# whose entry names the final prefix, not the staging folder.
for prefix in "$work/plain" "$work/with space, \$dollar, 100% and \"quotes\""; do
    install_into cmake --install "$build" --prefix "$prefix" && check_layout "$prefix" "$prefix"
done
install_into env DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/quorvane &&
    check_layout "$work/stage/opt/quorvane" /opt/quorvane

if [ "$faults" -gt 0 ]; then
    echo "$faults faults in the installed layout"
    exit 1
fi
echo "The installed layout is complete"
