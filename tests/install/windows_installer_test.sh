#!/usr/bin/env bash
# The Windows installer and ZIP under Wine: built by CPack, installed
# silently with its "Open with" entries, the installed program started from
# the Start menu's command and from "Open with", the console program beside
# it reading a clip with the installed bin\ffprobe.exe, then uninstalled
# without a trace, the registry as it was before.
# Run through tests/support/win32_display_run.sh.
#   windows_installer_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$source_dir/tests/support/win32_script_checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
name="Tessarin-$version-win64"
(cd "$work" && cpack --config "$build_dir/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log") ||
    { cat "$work/cpack.log" >&2; exit 1; }
installer="$work/packages/$name.exe"
zip="$work/packages/$name.zip"
check "the installer is built" test -f "$installer"
check "the ZIP is built" test -f "$zip"

# The ZIP: both programs with their transcoder, FFmpeg's LGPL, the notices of
# what is linked into ffmpeg.exe and the README naming its source, in one folder.
ffmpeg_files=(bin/ffmpeg.exe bin/ffprobe.exe bin/ffmpeg-README.txt bin/ffmpeg-COPYING.LGPLv2.1.txt
    bin/libogg-COPYING.txt bin/libvorbis-COPYING.txt bin/zlib-copyright.txt
    bin/mingw-w64-copyright.txt)
cmake -E tar tf "$zip" | grep -v '/$' | sort >"$work/zip-contents"
programs=(tessarin.exe tessarin-cli.exe)
# SQLite, linked into the programs, has its notice beside their licence.
notices=(LICENSE.txt sqlite-README.txt sqlite-copyright.txt)
printf "$name/%s\n" "${notices[@]}" "${programs[@]}" "${ffmpeg_files[@]}" | sort >"$work/zip-expected"
check "the ZIP holds both programs, bin\\ffmpeg.exe and the licences" \
    diff "$work/zip-expected" "$work/zip-contents"

# FFmpeg's source archive beside the packages: each Debian .dsc with every
# file it lists, intact, and the script that built ffmpeg.exe.
source_archive="$work/packages/$name-ffmpeg-source.tar.xz"
check "the FFmpeg source archive is built" test -f "$source_archive"
mkdir "$work/source"
tar -xJf "$source_archive" -C "$work/source" 2>/dev/null || true
ffmpeg_source="$work/source/$name-ffmpeg-source"
check "it holds the build script" test -f "$ffmpeg_source/build_windows_ffmpeg.sh"
for package in ffmpeg libogg libvorbis; do
    dsc=$(find "$ffmpeg_source" -name "${package}_*.dsc" 2>/dev/null)
    check "it holds one .dsc of $package" test "$(echo "$dsc" | grep -c .)" = 1
    # The files and hashes of the Checksums-Sha256 field, checked in place.
    sed -n '/^Checksums-Sha256:/,/^[^ ]/{s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p}' \
        $dsc /dev/null >"$work/$package.sha256"
    check "with every file it lists ($package)" \
        bash -c "test -s '$work/$package.sha256' && cd '$ffmpeg_source' && sha256sum --quiet -c '$work/$package.sha256'"
done

# "Open with": what the installer adds to the registry, per machine.
classes='HKLM\Software\Classes'
application="$classes\Applications\tessarin.exe"
extensions=(.mkv .avi .flv .mp4 .mov .m4v .vob .ts)
reg_value() {  # reg_value KEY NAME: the data of a value, or nothing
    local name=$2
    if [ -z "$name" ]; then
        wine_run reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
    else
        wine_run reg query "$1" /v "$name" 2>/dev/null | tr -d '\r' |
            sed -n "s/^ *$name *REG_SZ *//p"
    fi
}
# Every key the installer may touch, with its subkeys and values.
registry_snapshot() {
    local key
    for key in "$application" "${extensions[@]/#/$classes\\}"; do
        echo "== $key"
        wine_run reg query "$key" /s 2>/dev/null | tr -d '\r' || echo "(none)"
    done
}
# Another player's associations, which Tessarin must neither take over nor remove.
seeded=()
for key in "$classes\.mkv" "$classes\.avi"; do
    wine_run reg query "$key" >/dev/null 2>&1 || seeded+=("$key")
done
wine_run reg add "$classes\.mkv" /ve /d OtherPlayer.mkv /f >/dev/null
wine_run reg add "$classes\.avi\OpenWithList\other.exe" /f >/dev/null
registry_snapshot >"$work/registry-before"

# Silent install, per machine.
program_files="$WINEPREFIX/drive_c/Program Files/Tessarin"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessarin"
rm -rf "$program_files" "$start_menu"
wine_run "$installer" /S || true
check "installed into Program Files" test -f "$program_files/tessarin.exe"
for f in "${ffmpeg_files[@]}" "${notices[@]}" Uninstall.exe; do
    check "installed $f" test -f "$program_files/$f"
done
for program in "${programs[@]}"; do
    check "the installed $program is the built one" cmp -s "$build_dir/$program" "$program_files/$program"
done
check "a Start-menu entry for all users" test -f "$start_menu/Tessarin.lnk"
check "an uninstaller entry" \
    wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin' >/dev/null

check "the open command" test "$(reg_value "$application\shell\open\command" '')" = \
    '"C:\Program Files\Tessarin\tessarin.exe" "%1"'
check "the name Open with shows" test "$(reg_value "$application" FriendlyAppName)" = Tessarin
for extension in "${extensions[@]}"; do
    check "$extension is a supported type" \
        wine_run reg query "$application\SupportedTypes" /v "$extension" >/dev/null 2>&1
    check "$extension lists Tessarin in Open with" \
        wine_run reg query "$classes\\$extension\OpenWithList\tessarin.exe" >/dev/null 2>&1
done
check "no default taken over" test "$(reg_value "$classes\.mkv" '')" = OtherPlayer.mkv

# The installed program finds its transcoder: the main window, not the fatal message.
wine_run "$program_files/tessarin.exe" &
program_pid=$!
has_main_window() { probe list | grep -qx 'window|#32770|Tessarin'; }
check "the installed program shows its window" eventually has_main_window
check "and no fatal message" bash -c "! '$source_dir/scripts/wine' '$WINEPREFIX' run '$build_dir/win32_probe.exe' list | tr -d '\r' | grep -q 'Cannot find'"
main=""
for id in $(xdotool search --name Tessarin 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id")" = Tessarin ]; then main=$id; fi
done
if [ -n "$main" ]; then xdotool windowactivate --sync "$main" key Escape; fi
gone() { ! kill -0 "$program_pid" 2>/dev/null; }
check "the installed program ends on Escape" eventually gone
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true

# The installed console program, run by its full path from elsewhere, reads a
# clip with the bin\ffprobe.exe beside it; nothing is written on a dry run.
clip="$work/cli clip.mkv"
ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
    -f lavfi -i sine=duration=1 -ac 6 -c:v mpeg4 -c:a ac3 "$clip"
windows_clip="Z:$(printf '%s' "$clip" | tr / '\\')"
cli_version=$(cd "$work" && wine_run "$program_files/tessarin-cli.exe" --version 2>/dev/null | tr -d '\r')
check "the installed tessarin-cli.exe gives its version" test "$cli_version" = "tessarin-cli $version"
cli_plan=$(cd "$work" && wine_run "$program_files/tessarin-cli.exe" --dry-run "$windows_clip" 2>&1 | tr -d '\r')
cli_read() { [[ "$cli_plan" == *"would convert $windows_clip to "*": AC3 5.1 "*VORBIS* ]]; }
check "the installed tessarin-cli.exe reads a clip with bin\\ffprobe.exe" cli_read
cli_read || echo "tessarin-cli.exe --dry-run: $cli_plan" >&2
check "and writes nothing on a dry run" test "$(ls "$work" | grep -c Mirelo)" = 0

# "Open with" on a file: the shell runs the registered command with it, which
# opens it as Browse would.
movie="$work/a clip & 100%.mkv"
: >"$movie"
windows_movie="Z:$(printf '%s' "$movie" | tr / '\\')"
probe open-with "$windows_movie" || true
opened() {
    probe list | grep -qxF "child|Edit|1000|1|1|$windows_movie" &&
        probe list | grep -qx 'child|ComboBox|1004|1|1|VORBIS'
}
check "Open with starts the installed program on the file" eventually opened
main=""
for id in $(xdotool search --name Tessarin 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id")" = Tessarin ]; then main=$id; fi
done
if [ -n "$main" ]; then xdotool windowactivate --sync "$main" key Escape; fi
no_main_window() { ! has_main_window; }
check "and it ends on Escape" eventually no_main_window

# The uninstaller runs from a copy of itself and removes every installed file.
wine_run "$program_files/Uninstall.exe" /S || true
folder_gone() { [ ! -e "$program_files" ]; }
check "the uninstaller removes the program's folder" eventually folder_gone
for program in "${programs[@]}"; do
    check "and $program" test ! -e "$program_files/$program"
done
if [ -e "$program_files" ]; then find "$program_files" >&2; fi
check "and the Start-menu entry" test ! -e "$start_menu"
check "and its registry entry" \
    bash -c "! '$source_dir/scripts/wine' '$WINEPREFIX' run reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin' >/dev/null 2>&1"
registry_snapshot >"$work/registry-after"
check "and every Open with entry, leaving the rest as it was" \
    diff "$work/registry-before" "$work/registry-after"
wine_run reg delete "$classes\.avi\OpenWithList\other.exe" /f >/dev/null 2>&1 || true
for key in "${seeded[@]}"; do
    wine_run reg delete "$key" /f >/dev/null 2>&1 || true
done

report
