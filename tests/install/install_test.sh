#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks the layout and runs the
# installed program with and without its ffmpeg and ffprobe links.
# Usage: install_test.sh <build dir>
set -euo pipefail

build=$(cd "${1:?usage: install_test.sh <build dir>}" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
id=io.github.tessarin.Tessarin
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

ffmpeg=$(sed -n 's/^TESSARIN_SYSTEM_FFMPEG:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$ffmpeg" ] || fail "TESSARIN_SYSTEM_FFMPEG not in the cache"
ffprobe=$(sed -n 's/^TESSARIN_SYSTEM_FFPROBE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$ffprobe" ] || fail "TESSARIN_SYSTEM_FFPROBE not in the cache"

exe=$prefix/lib/tessarin/tessarin
if [ -f "$exe" ] && [ ! -L "$exe" ] && [ -x "$exe" ] &&
    [ "$(head -c4 "$exe" | od -An -c | tr -d ' ')" = '177ELF' ]; then :; else
    fail "$exe is not an executable ELF file"
fi

link=$prefix/lib/tessarin/bin/ffmpeg
{ [ -L "$link" ] && [ "$(readlink "$link")" = "$ffmpeg" ]; } ||
    fail "lib/tessarin/bin/ffmpeg is not a link to $ffmpeg"
"$link" -hide_banner -version >/dev/null 2>&1 || fail "lib/tessarin/bin/ffmpeg does not run"
probe_link=$prefix/lib/tessarin/bin/ffprobe
{ [ -L "$probe_link" ] && [ "$(readlink "$probe_link")" = "$ffprobe" ]; } ||
    fail "lib/tessarin/bin/ffprobe is not a link to $ffprobe"

launcher=$prefix/bin/tessarin
{ [ -L "$launcher" ] && [ "$(readlink "$launcher")" = ../lib/tessarin/tessarin ]; } ||
    fail "bin/tessarin is not the relative link ../lib/tessarin/tessarin"
[ "$(realpath "$launcher")" = "$(realpath "$exe")" ] || fail "bin/tessarin does not reach $exe"

for f in "$link" "$launcher"; do
    grep -qxF "$f" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $f"
done

# Installed data must be the checked-in files under their new names.
same() { cmp -s "$src/$1" "$prefix/$2" || fail "$2 is missing or differs from $1"; }
same res/$id.desktop share/applications/$id.desktop
same res/$id.metainfo.xml share/metainfo/$id.metainfo.xml
for s in 16 32 48 256; do
    same res/icons/tessarin-$s.png share/icons/hicolor/${s}x$s/apps/$id.png
done
same res/icons/tessarin.svg share/icons/hicolor/scalable/apps/$id.svg
same LICENSE share/doc/tessarin/copyright

zcat "$prefix/share/man/man1/tessarin.1.gz" 2>/dev/null | cmp -s - "$src/res/tessarin.1" ||
    fail "share/man/man1/tessarin.1.gz is missing or differs from res/tessarin.1"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$prefix/share/man/man1/tessarin.1.gz" 2>&1 >/dev/null) ||
    fail "man cannot show tessarin.1"
[ -z "$man_warnings" ] || fail "tessarin.1: $man_warnings"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=tessarin %F' "$prefix/share/applications/$id.desktop" || fail "Exec does not take files"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"

# Staged installs must write below DESTDIR only.
outside=/tessarin-destdir-check-$$
if DESTDIR=$tmp/stage cmake --install "$build" --prefix "$outside" >"$tmp/stage.log" 2>&1; then
    { [ "$(readlink "$tmp/stage$outside/lib/tessarin/bin/ffmpeg")" = "$ffmpeg" ] &&
        [ "$(readlink "$tmp/stage$outside/lib/tessarin/bin/ffprobe")" = "$ffprobe" ] &&
        [ -L "$tmp/stage$outside/bin/tessarin" ]; } || fail "DESTDIR install lacks the links"
    [ ! -e "$outside" ] || fail "DESTDIR install wrote to $outside"
else
    cat "$tmp/stage.log" >&2
    fail "DESTDIR install"
fi

# The installed program, run from elsewhere so nothing is found relative to
# the working directory, under a real X server and answered by keys: it obeys
# none of the variables a test build would.
source "$src/tests/app/qt/x_session.sh"
trap 'stop_x_session; rm -rf "$tmp"' EXIT
work=$tmp/run
mkdir -p "$work"
for name in TESSARIN_AUTO_ANSWER TESSARIN_EXIT_AFTER_SHOW; do
    ! grep -qaF "$name" "$exe" || fail "the installed program holds $name"
done
if start_x_session; then
    expect_window_until_closed "$launcher" || fail "installed tessarin"
    rm "$probe_link"
    expect_fatal_box "$launcher" || fail "tessarin without bin/ffprobe"
    rm "$link"
    expect_fatal_box "$launcher" || fail "tessarin without bin/ffmpeg"
else
    fail "no X server for the installed program"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install layout: all checks passed"
