#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks its contents and fields.
# Usage: package_test.sh <build dir> <project version>
set -euo pipefail

build=$(cd "${1:?usage: package_test.sh <build dir> <version>}" && pwd)
version=${2:?usage: package_test.sh <build dir> <version>}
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

deb=$tmp/tessarin_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no $deb; cpack made:" >&2
    ls "$tmp" >&2
    exit 1
fi

# "type path [-> target]" for each entry.
dpkg-deb -c "$deb" | awk '{ t = substr($1, 1, 1); $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print t " " $0 }' \
    >"$tmp/contents"
has() { grep -qxF -e "$1" "$tmp/contents" || fail "package lacks '$1'"; }
has "- ./usr/lib/tessarin/tessarin"
has "l ./usr/lib/tessarin/bin/ffmpeg -> ../../../bin/ffmpeg"
has "l ./usr/lib/tessarin/bin/ffprobe -> ../../../bin/ffprobe"
has "l ./usr/bin/tessarin -> ../lib/tessarin/tessarin"
has "- ./usr/share/applications/$id.desktop"
has "- ./usr/share/metainfo/$id.metainfo.xml"
for s in 16x16 32x32 48x48 256x256; do
    has "- ./usr/share/icons/hicolor/$s/apps/$id.png"
done
has "- ./usr/share/icons/hicolor/scalable/apps/$id.svg"
has "- ./usr/share/doc/tessarin/copyright"
has "- ./usr/share/doc/tessarin/changelog.gz"
has "- ./usr/share/man/man1/tessarin.1.gz"
if grep -v '^[-ld] \./usr/' "$tmp/contents" | grep -q .; then
    fail "entries outside ./usr:"
    grep -v '^[-ld] \./usr/' "$tmp/contents" >&2
fi
dpkg-deb -c "$deb" | grep -F ' ./usr/lib/tessarin/tessarin' | grep -q '^-rwxr-xr-x' ||
    fail "./usr/lib/tessarin/tessarin is not mode 755"

dpkg-deb -x "$deb" "$tmp/root"
for name in TESSARIN_AUTO_ANSWER TESSARIN_EXIT_AFTER_SHOW; do
    ! grep -qaF "$name" "$tmp/root/usr/lib/tessarin/tessarin" || fail "the packaged program holds $name"
done

dpkg-deb -e "$deb" "$tmp/control"
for script in postinst postrm; do
    [ -x "$tmp/control/$script" ] || fail "the package has no $script"
    grep -q 'update-desktop-database' "$tmp/control/$script" 2>/dev/null ||
        fail "$script does not update the desktop database"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessarin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
depends=$(field Depends)
[[ ", $depends," =~ ,\ ffmpeg[\ ,] ]] || fail "Depends lacks ffmpeg: $depends"
[[ "$depends" == *libqt6widgets6* ]] || fail "Depends lacks the Qt 6 libraries: $depends"
recommends=$(field Recommends)
[[ "$recommends" == *qt6-gtk-platformtheme* && "$recommends" == *qt6-xdgdesktopportal-platformtheme* ]] ||
    fail "Recommends lacks the desktop choosers' platform themes: $recommends"

# Debian's own checks: any error or warning fails, and every tag is shown.
if ! lintian --pedantic --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1; then
    fail "lintian:"
    cat "$tmp/lintian" >&2
fi
echo "lintian --pedantic:"
cat "$tmp/lintian"

[ "$failures" -eq 0 ] || exit 1
echo "package: all checks passed"
echo "Depends: $depends"
