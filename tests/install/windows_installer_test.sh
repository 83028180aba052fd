#!/usr/bin/env bash
# The Windows installer and ZIP under Wine: built by CPack, installed
# silently, the installed program started, then uninstalled without a trace.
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

# The ZIP: the program with its transcoder, FFmpeg's LGPL, the notices of
# what is linked into ffmpeg.exe and the README naming its source, in one folder.
ffmpeg_files=(bin/ffmpeg.exe bin/ffmpeg-README.txt bin/ffmpeg-COPYING.LGPLv2.1.txt
    bin/libogg-COPYING.txt bin/libvorbis-COPYING.txt bin/zlib-copyright.txt
    bin/mingw-w64-copyright.txt)
cmake -E tar tf "$zip" | grep -v '/$' | sort >"$work/zip-contents"
printf "$name/%s\n" LICENSE.txt tessarin.exe "${ffmpeg_files[@]}" | sort >"$work/zip-expected"
check "the ZIP holds the program, bin\\ffmpeg.exe and the licences" \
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

# Silent install, per machine.
program_files="$WINEPREFIX/drive_c/Program Files/Tessarin"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessarin"
rm -rf "$program_files" "$start_menu"
wine_run "$installer" /S || true
check "installed into Program Files" test -f "$program_files/tessarin.exe"
for f in "${ffmpeg_files[@]}" LICENSE.txt Uninstall.exe; do
    check "installed $f" test -f "$program_files/$f"
done
check "the installed program is the built one" cmp -s "$build_dir/tessarin.exe" "$program_files/tessarin.exe"
check "a Start-menu entry for all users" test -f "$start_menu/Tessarin.lnk"
check "an uninstaller entry" \
    wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessarin' >/dev/null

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

# The uninstaller runs from a copy of itself and removes every installed file.
wine_run "$program_files/Uninstall.exe" /S || true
folder_gone() { [ ! -e "$program_files" ]; }
check "the uninstaller removes the program's folder" eventually folder_gone
if [ -e "$program_files" ]; then find "$program_files" >&2; fi
check "and the Start-menu entry" test ! -e "$start_menu"
check "and its registry entry" \
    bash -c "! '$source_dir/scripts/wine' '$WINEPREFIX' run reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin' >/dev/null 2>&1"

report
