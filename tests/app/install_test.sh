#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file lands
# where the freedesktop and manual-page conventions put it, and nothing else.
# Usage: install_test.sh BUILD_FOLDER
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

sizes="16 22 24 32 48 64 128 256"
expected="bin/quillet32
share/applications/quillet32.desktop
share/icons/hicolor/scalable/apps/quillet32.svg
share/man/man1/quillet32.1.gz"
for size in $sizes; do
    expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/quillet32.png"
done
actual="$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)"
if [ "$actual" != "$(sort <<<"$expected")" ]; then
    fail "installed files differ from the expected list:"
    diff <(sort <<<"$expected") <(echo "$actual") || true
fi

# The program: executable, runs from its installed place without a display.
program="$prefix/bin/quillet32"
[ -x "$program" ] || fail "bin/quillet32 is not executable"
version_line="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$program" --version | head -1)"
[[ "$version_line" =~ ^Quillet32\ [0-9] ]] || fail "--version printed '$version_line'"
if readelf -d "$program" | grep -E 'RPATH|RUNPATH' | grep -q "$build"; then
    fail "the installed program still looks for libraries in the build folder"
fi

# The desktop entry passes the validator without a word, and names the
# program, its icon and the file types it colours.
entry="$prefix/share/applications/quillet32.desktop"
if ! report="$(desktop-file-validate "$entry" 2>&1)" || [ -n "$report" ]; then
    fail "desktop-file-validate: $report"
fi
for line in 'Exec=quillet32 %F' 'Icon=quillet32' 'GenericName=Text Editor' 'Type=Application'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
mime="$(sed -n 's/^MimeType=//p' "$entry")"
for type in text/plain text/x-csrc text/x-chdr text/x-c++src text/x-c++hdr text/x-java \
    application/javascript text/html application/xml application/x-php text/x-python \
    application/sql text/vbscript; do
    [[ ";$mime" == *";$type;"* ]] || fail "the desktop entry does not offer $type"
done

# Each PNG is a PNG of its folder's size (width and height from its header).
for size in $sizes; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/quillet32.png"
    [ -f "$png" ] || continue
    header="$(od -An -tx1 -j0 -N24 "$png" | tr -d ' \n')"
    [ "${header:0:16}" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
    printf -v want '%08x%08x' "$size" "$size"
    [ "${header:32:16}" = "$want" ] || fail "$png is not ${size}x${size}"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/quillet32.svg" ||
    fail "the scalable icon is not an SVG"

# The manual page formats without warnings and carries the program's version.
page="$prefix/share/man/man1/quillet32.1.gz"
if ! warnings="$(zcat "$page" | groff -man -Tutf8 -ww 2>&1 >/dev/null)" || [ -n "$warnings" ]; then
    fail "the manual page: $warnings"
fi
page_version="$(zcat "$page" | sed -n 's/^\.TH .*"Quillet32 \([^"]*\)".*/\1/p')"
[ "$version_line" = "Quillet32 $page_version" ] ||
    fail "the manual page is for '$page_version', the program says '$version_line'"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install into $prefix: every file in place"
