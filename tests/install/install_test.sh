#!/usr/bin/env bash
# Installs a build into a temporary prefix, checks the layout and runs the
# installed programs with and without their ffmpeg and ffprobe links.
# Usage: install_test.sh <build dir> <project version>
set -euo pipefail

build=$(cd "${1:?usage: install_test.sh <build dir> <version>}" && pwd)
version=${2:?usage: install_test.sh <build dir> <version>}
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

# Both programs in one private folder, each with its launcher on the PATH.
for program in tessarin tessarin-cli; do
    exe=$prefix/lib/tessarin/$program
    if [ -f "$exe" ] && [ ! -L "$exe" ] && [ -x "$exe" ] &&
        [ "$(head -c4 "$exe" | od -An -c | tr -d ' ')" = '177ELF' ]; then :; else
        fail "$exe is not an executable ELF file"
    fi
    launcher=$prefix/bin/$program
    { [ -L "$launcher" ] && [ "$(readlink "$launcher")" = "../lib/tessarin/$program" ]; } ||
        fail "bin/$program is not the relative link ../lib/tessarin/$program"
    [ "$(realpath "$launcher")" = "$(realpath "$exe")" ] || fail "bin/$program does not reach $exe"
    grep -qxF "$launcher" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $launcher"
done
exe=$prefix/lib/tessarin/tessarin
launcher=$prefix/bin/tessarin
cli=$prefix/bin/tessarin-cli

link=$prefix/lib/tessarin/bin/ffmpeg
{ [ -L "$link" ] && [ "$(readlink "$link")" = "$ffmpeg" ]; } ||
    fail "lib/tessarin/bin/ffmpeg is not a link to $ffmpeg"
"$link" -hide_banner -version >/dev/null 2>&1 || fail "lib/tessarin/bin/ffmpeg does not run"
probe_link=$prefix/lib/tessarin/bin/ffprobe
{ [ -L "$probe_link" ] && [ "$(readlink "$probe_link")" = "$ffprobe" ]; } ||
    fail "lib/tessarin/bin/ffprobe is not a link to $ffprobe"

grep -qxF "$link" "$build/install_manifest.txt" || fail "install_manifest.txt lacks $link"

# Installed data must be the checked-in files under their new names.
same() { cmp -s "$src/$1" "$prefix/$2" || fail "$2 is missing or differs from $1"; }
same res/$id.desktop share/applications/$id.desktop
same res/$id.metainfo.xml share/metainfo/$id.metainfo.xml
for s in 16 32 48 256; do
    same res/icons/tessarin-$s.png share/icons/hicolor/${s}x$s/apps/$id.png
done
same res/icons/tessarin.svg share/icons/hicolor/scalable/apps/$id.svg
for program in tessarin tessarin-cli; do
    same LICENSE share/doc/$program/copyright
    zcat "$prefix/share/man/man1/$program.1.gz" 2>/dev/null | cmp -s - "$src/res/$program.1" ||
        fail "share/man/man1/$program.1.gz is missing or differs from res/$program.1"
    man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$prefix/share/man/man1/$program.1.gz" 2>&1 >/dev/null) ||
        fail "man cannot show $program.1"
    [ -z "$man_warnings" ] || fail "$program.1: $man_warnings"
done

# The watch mode's unit runs this prefix's launcher.
unit=$prefix/lib/systemd/system/tessarin-watch@.service
grep -qx "ExecStart=$prefix/bin/tessarin-cli --watch .*" "$unit" 2>/dev/null ||
    fail "lib/systemd/system/tessarin-watch@.service does not run $prefix/bin/tessarin-cli"
diff <(grep -v '^ExecStart=' "$src/res/tessarin-watch@.service") <(grep -v '^ExecStart=' "$unit") >&2 ||
    fail "the installed unit differs from res/tessarin-watch@.service beyond ExecStart"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=tessarin %F' "$prefix/share/applications/$id.desktop" || fail "Exec does not take files"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"

# Staged installs must write below DESTDIR only.
outside=/tessarin-destdir-check-$$
if DESTDIR=$tmp/stage cmake --install "$build" --prefix "$outside" >"$tmp/stage.log" 2>&1; then
    { [ "$(readlink "$tmp/stage$outside/lib/tessarin/bin/ffmpeg")" = "$ffmpeg" ] &&
        [ "$(readlink "$tmp/stage$outside/lib/tessarin/bin/ffprobe")" = "$ffprobe" ] &&
        [ -L "$tmp/stage$outside/bin/tessarin" ] && [ -L "$tmp/stage$outside/bin/tessarin-cli" ]; } ||
        fail "DESTDIR install lacks the links"
    [ ! -e "$outside" ] || fail "DESTDIR install wrote to $outside"
else
    cat "$tmp/stage.log" >&2
    fail "DESTDIR install"
fi

# Each package is one install component: every installed file belongs to
# exactly one of them, so none is lost to a component CPack does not package.
listing() { (cd "$1" && find . ! -type d | sort); }
for component in cli window; do
    cmake --install "$build" --component "$component" --prefix "$tmp/$component" >"$tmp/$component.log" 2>&1 ||
        { cat "$tmp/$component.log" >&2; fail "cmake --install --component $component"; }
    listing "$tmp/$component" >"$tmp/$component.files"
done
listing "$prefix" >"$tmp/all.files"
sort "$tmp/cli.files" "$tmp/window.files" | diff -u "$tmp/all.files" - >&2 ||
    fail "the cli and window components do not make up the whole install"
shared=$(comm -12 "$tmp/cli.files" "$tmp/window.files")
[ -z "$shared" ] || fail "in both components: $shared"
grep -qxF ./lib/tessarin/bin/ffmpeg "$tmp/cli.files" || fail "bin/ffmpeg is not in the cli component"

# The installed console program finds bin/ffprobe beside itself and reads a
# clip with it, from elsewhere; without bin/ffmpeg it says so.
work=$tmp/run
mkdir -p "$work"
[ "$("$cli" --version 2>&1)" = "tessarin-cli $version" ] || fail "tessarin-cli --version: $("$cli" --version 2>&1)"
"$ffmpeg" -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
    -f lavfi -i sine=duration=1 -c:v mpeg4 -c:a ac3 "$tmp/clip.mkv"
dry_run=$(cd "$work" && "$cli" --dry-run "$tmp/clip.mkv" 2>&1) ||
    fail "tessarin-cli --dry-run: $dry_run"
[[ "$dry_run" == "would convert $tmp/clip.mkv to $tmp/[Mirelo]clip.mkv: AC3"* ]] ||
    fail "tessarin-cli --dry-run did not read the clip: $dry_run"

# The installed program, run from elsewhere so nothing is found relative to
# the working directory, under a real X server and answered by keys: it obeys
# none of the variables a test build would.
source "$src/tests/app/qt/x_session.sh"
trap 'stop_x_session; rm -rf "$tmp"' EXIT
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
rm -f "$link"
cli_status=0
missing=$(cd "$work" && "$cli" "$tmp/clip.mkv" 2>&1) || cli_status=$?
{ [ "$cli_status" -eq 1 ] && [[ "$missing" == "tessarin-cli: Cannot find ffmpeg. Please re-install Tessarin." ]]; } ||
    fail "tessarin-cli without bin/ffmpeg ended with $cli_status: $missing"
[ ! -e "$tmp/[Mirelo]clip.mkv" ] || fail "tessarin-cli without bin/ffmpeg wrote an output"

[ "$failures" -eq 0 ] || exit 1
echo "install layout: all checks passed"
