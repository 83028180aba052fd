#!/usr/bin/env bash
# Builds the two Debian packages from a build tree, checks their contents and
# fields, runs lintian on each, then installs tessarin-cli alone with dpkg into
# a scratch root that knows only the packages it may depend on, and converts
# a clip with the installed program.
# Usage: package_test.sh <build dir> <project version>
set -euo pipefail

build=$(cd "${1:?usage: package_test.sh <build dir> <version>}" && pwd)
version=${2:?usage: package_test.sh <build dir> <version>}
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
id=io.github.tessarin.Tessarin
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi

arch=$(dpkg --print-architecture)
packages=(tessarin-cli tessarin)
for package in "${packages[@]}"; do
    deb=$tmp/${package}_${version}_$arch.deb
    if [ ! -f "$deb" ]; then
        echo "FAIL: no $deb; cpack made:" >&2
        ls "$tmp" >&2
        exit 1
    fi
    # "type path [-> target]" for each entry.
    dpkg-deb -c "$deb" | awk '{ t = substr($1, 1, 1); $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print t " " $0 }' \
        >"$tmp/$package.contents"
done
deb_of() { echo "$tmp/${1}_${version}_$arch.deb"; }

# Every entry but the folders, package by package: the console program owns
# the private bin/ folder the window runs FFmpeg from too.
sort >"$tmp/expected" <<EOF
tessarin-cli - ./usr/lib/tessarin/tessarin-cli
tessarin-cli l ./usr/lib/tessarin/bin/ffmpeg -> ../../../bin/ffmpeg
tessarin-cli l ./usr/lib/tessarin/bin/ffprobe -> ../../../bin/ffprobe
tessarin-cli l ./usr/bin/tessarin-cli -> ../lib/tessarin/tessarin-cli
tessarin-cli - ./usr/lib/systemd/system/tessarin-watch@.service
tessarin-cli - ./usr/share/man/man1/tessarin-cli.1.gz
tessarin-cli - ./usr/share/doc/tessarin-cli/copyright
tessarin-cli - ./usr/share/doc/tessarin-cli/changelog.gz
tessarin - ./usr/lib/tessarin/tessarin
tessarin l ./usr/bin/tessarin -> ../lib/tessarin/tessarin
tessarin - ./usr/share/applications/$id.desktop
tessarin - ./usr/share/metainfo/$id.metainfo.xml
tessarin - ./usr/share/icons/hicolor/16x16/apps/$id.png
tessarin - ./usr/share/icons/hicolor/32x32/apps/$id.png
tessarin - ./usr/share/icons/hicolor/48x48/apps/$id.png
tessarin - ./usr/share/icons/hicolor/256x256/apps/$id.png
tessarin - ./usr/share/icons/hicolor/scalable/apps/$id.svg
tessarin - ./usr/share/man/man1/tessarin.1.gz
tessarin - ./usr/share/doc/tessarin/copyright
tessarin - ./usr/share/doc/tessarin/changelog.gz
EOF
for package in "${packages[@]}"; do
    grep -v '^d ' "$tmp/$package.contents" | sed "s/^/$package /"
    if grep '^d ' "$tmp/$package.contents" | grep -v '^d \./usr/' | grep -q .; then
        fail "$package has folders outside ./usr"
    fi
done | sort >"$tmp/actual"
diff -u "$tmp/expected" "$tmp/actual" >&2 || fail "the packages' entries differ from the list above"
# dpkg refuses a file that two packages hold; folders may be shared.
shared=$(comm -12 <(grep -v '^d ' "$tmp/tessarin-cli.contents" | cut -d' ' -f2 | sort) \
    <(grep -v '^d ' "$tmp/tessarin.contents" | cut -d' ' -f2 | sort))
[ -z "$shared" ] || fail "both packages hold: $shared"

for program in tessarin-cli tessarin; do
    dpkg-deb -c "$(deb_of "$program")" | grep -F " ./usr/lib/tessarin/$program" | grep -q '^-rwxr-xr-x' ||
        fail "./usr/lib/tessarin/$program is not mode 755"
    dpkg-deb -x "$(deb_of "$program")" "$tmp/extracted"
    for name in TESSARIN_AUTO_ANSWER TESSARIN_EXIT_AFTER_SHOW; do
        ! grep -qaF "$name" "$tmp/extracted/usr/lib/tessarin/$program" ||
            fail "the packaged $program holds $name"
    done
done

# The watch mode's unit template, as checked in: its ExecStart is the
# package's launcher. Nothing enables it; an administrator does, per folder.
dpkg-deb -c "$(deb_of tessarin-cli)" | grep -F ' ./usr/lib/systemd/system/tessarin-watch@.service' |
    grep -q '^-rw-r--r--' || fail "the unit is not mode 644"
cmp -s "$src/res/tessarin-watch@.service" "$tmp/extracted/usr/lib/systemd/system/tessarin-watch@.service" ||
    fail "the packaged tessarin-watch@.service differs from res/tessarin-watch@.service"

# Maintainer scripts: the window's update the desktop database; the console
# program needs none.
for package in "${packages[@]}"; do
    dpkg-deb -e "$(deb_of "$package")" "$tmp/control-$package"
done
for script in postinst postrm; do
    [ -x "$tmp/control-tessarin/$script" ] || fail "tessarin has no $script"
    grep -q 'update-desktop-database' "$tmp/control-tessarin/$script" 2>/dev/null ||
        fail "tessarin's $script does not update the desktop database"
done
scripts=$(cd "$tmp/control-tessarin-cli" && ls | grep -vx -e control -e md5sums || true)
[ -z "$scripts" ] || fail "tessarin-cli has control files beyond control and md5sums: $scripts"

field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }
for package in "${packages[@]}"; do
    [ "$(field "$package" Package)" = "$package" ] || fail "Package: $(field "$package" Package)"
    [ "$(field "$package" Version)" = "$version" ] ||
        fail "$package Version: $(field "$package" Version), expected $version"
    [ "$(field "$package" Section)" = video ] || fail "$package Section: $(field "$package" Section)"
done
depends=$(field tessarin Depends)
[[ ", $depends," == *", tessarin-cli (= $version),"* ]] ||
    fail "tessarin does not depend on tessarin-cli (= $version): $depends"
[[ ", $depends," =~ ,\ ffmpeg[\ ,] ]] || fail "tessarin's Depends lacks ffmpeg: $depends"
[[ "$depends" == *libqt6widgets6* ]] || fail "tessarin's Depends lacks the Qt 6 libraries: $depends"
recommends=$(field tessarin Recommends)
[[ "$recommends" == *qt6-gtk-platformtheme* && "$recommends" == *qt6-xdgdesktopportal-platformtheme* ]] ||
    fail "tessarin's Recommends lacks the desktop choosers' platform themes: $recommends"
# The console program: FFmpeg, the C and C++ runtimes and SQLite (its library
# memory), nothing of Qt.
cli_depends=$(field tessarin-cli Depends)
cli_names=$(echo "$cli_depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep . | sort -u)
cli_allowed=(ffmpeg libc6 libstdc++6 libgcc-s1 libsqlite3-0)
# A sanitizer build (the asan preset) links the sanitizers' runtimes too.
if grep -q '^CMAKE_CXX_FLAGS:[A-Z]*=.*-fsanitize=' "$build/CMakeCache.txt"; then
    cli_allowed+=($(echo "$cli_names" | grep -E '^lib(asan|ubsan|tsan|lsan)[0-9]+$' || true))
fi
printf '%s\n' "${cli_allowed[@]}" >"$tmp/cli-allowed"
[ -z "$(echo "$cli_names" | grep -vxFf "$tmp/cli-allowed" || true)" ] ||
    fail "tessarin-cli depends on more than ${cli_allowed[*]}: $cli_depends"
echo "$cli_names" | grep -qx ffmpeg || fail "tessarin-cli's Depends lacks ffmpeg: $cli_depends"
[ -z "$(field tessarin-cli Recommends)" ] || fail "tessarin-cli recommends: $(field tessarin-cli Recommends)"

# Debian's own checks: any error or warning fails, and every tag is shown.
for package in "${packages[@]}"; do
    if ! lintian --pedantic --fail-on error,warning "$(deb_of "$package")" >"$tmp/lintian" 2>&1; then
        fail "lintian $package:"
        cat "$tmp/lintian" >&2
    fi
    echo "lintian --pedantic $package:"
    grep -v 'running with root privileges' "$tmp/lintian" || true
done

# tessarin-cli alone, installed by dpkg into a scratch root whose database
# holds only what it may depend on, copied from this machine's: dpkg refuses
# to configure it if it needs anything else.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
dpkg-query -s "${cli_allowed[@]}" >"$root/var/lib/dpkg/status"
for installed in $(dpkg-query -W -f '${binary:Package}\n' "${cli_allowed[@]}"); do
    : >"$root/var/lib/dpkg/info/$installed.list"
done
# --force-not-root: the package has no maintainer scripts, so dpkg needs no
# chroot and the test no root.
dpkg=(dpkg --root="$root" --log=/dev/null --force-not-root)
if "${dpkg[@]}" -i "$(deb_of tessarin-cli)" >"$tmp/dpkg.log" 2>&1; then
    status=$(dpkg-query --root="$root" -W -f '${Status}' tessarin-cli)
    [ "$status" = "install ok installed" ] || fail "tessarin-cli in the scratch root: $status"
else
    cat "$tmp/dpkg.log" >&2
    fail "dpkg cannot install tessarin-cli with only ${cli_allowed[*]} installed"
fi

# The ffmpeg package's programs, where its links lead in the scratch root.
ffmpeg=$(sed -n 's/^TESSARIN_SYSTEM_FFMPEG:FILEPATH=//p' "$build/CMakeCache.txt")
ffprobe=$(sed -n 's/^TESSARIN_SYSTEM_FFPROBE:FILEPATH=//p' "$build/CMakeCache.txt")
ln -s "$ffmpeg" "$root/usr/bin/ffmpeg"
ln -s "$ffprobe" "$root/usr/bin/ffprobe"

cli=$root/usr/bin/tessarin-cli
[ "$("$cli" --version 2>&1)" = "tessarin-cli $version" ] ||
    fail "tessarin-cli --version: $("$cli" --version 2>&1)"

# A real conversion from elsewhere, so nothing is found relative to the
# working directory: a clip with 5.1 AC3 audio in a folder.
films=$tmp/films
mkdir -p "$films" "$tmp/elsewhere"
"$ffmpeg" -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=2 \
    -f lavfi -i sine=frequency=440:duration=2 -ac 6 -c:v mpeg4 -c:a ac3 "$films/a clip.mkv"
cli_status=0
(cd "$tmp/elsewhere" && "$cli" --json "$films") >"$tmp/cli.json" 2>"$tmp/cli.err" || cli_status=$?
output="$films/[Mirelo]a clip.mkv"
[ "$cli_status" -eq 0 ] || fail "tessarin-cli ended with $cli_status"
summary=$(grep -F '"event":"summary"' "$tmp/cli.json" || true)
[[ "$summary" == *'"converted":1,'* && "$summary" == *'"exit_status":0,'* ]] ||
    fail "no JSON summary of one file converted: $summary"
[ -f "$output" ] || fail "no $output"
audio=$("$ffprobe" -v error -select_streams a -show_entries stream=codec_name,channels \
    -of csv=p=0 "$output" 2>/dev/null || true)
[ "$audio" = "vorbis,2" ] || fail "the output's audio is '$audio', not vorbis,2"
leftover=$(find "$films" -name '*.tessarin-partial*')
[ -z "$leftover" ] || fail "partial files left: $leftover"
if [ "$failures" -gt 0 ]; then
    cat "$tmp/cli.json" "$tmp/cli.err" >&2
fi

page=$root/usr/share/man/man1/tessarin-cli.1.gz
zcat "$page" 2>/dev/null | cmp -s - "$src/res/tessarin-cli.1" ||
    fail "the installed tessarin-cli.1.gz differs from res/tessarin-cli.1"
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$page" 2>&1 >/dev/null) ||
    fail "man cannot show the installed tessarin-cli.1"
[ -z "$man_warnings" ] || fail "tessarin-cli.1: $man_warnings"

# Purged, it leaves nothing but the stand-ins for ffmpeg's files.
"${dpkg[@]}" -P tessarin-cli >"$tmp/dpkg.log" 2>&1 || { cat "$tmp/dpkg.log" >&2; fail "dpkg -P tessarin-cli"; }
left=$(cd "$root" && find usr ! -type d ! -path usr/bin/ffmpeg ! -path usr/bin/ffprobe)
[ -z "$left" ] || fail "purging tessarin-cli left: $left"

[ "$failures" -eq 0 ] || exit 1
echo "packages: all checks passed"
echo "tessarin Depends: $depends"
echo "tessarin-cli Depends: $cli_depends"
