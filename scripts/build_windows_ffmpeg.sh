#!/usr/bin/env bash
# Builds the Windows transcoder, bin\ffmpeg.exe, and its reader,
# bin\ffprobe.exe, from Debian 12's own source packages of FFmpeg, libogg and
# libvorbis (with Debian's patches), LGPL only, with the mingw-w64 -posix
# compilers and Debian's static zlib for Windows.
#   build_windows_ffmpeg.sh OUT_DIR
# OUT_DIR gets ffmpeg.exe, ffprobe.exe, the licence texts, ffmpeg-README.txt
# and source/ (the Debian source files used and this script).
#
# The result is cached outside the clone, in
# ${TESSARIN_FFMPEG_CACHE:-$HOME/.cache/tessarin/windows-ffmpeg}/<key>, where
# the key hashes the three .dsc files, this script and the toolchain's
# versions: it is built again only when Debian publishes a new source version
# or either of the others changes. The system's apt configuration is left as
# it is: the sources are fetched through a private source list and state.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT_DIR" >&2
    exit 2
fi
out_dir=$(realpath -m "$1")
script=$(realpath "${BASH_SOURCE[0]}")
cache=$(realpath -m "${TESSARIN_FFMPEG_CACHE:-$HOME/.cache/tessarin/windows-ffmpeg}")
host=x86_64-w64-mingw32
packages=(ffmpeg libogg libvorbis)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

say() { echo "windows ffmpeg: $*" >&2; }
die() { say "$*"; exit 1; }

for tool in "$host-gcc-posix" "$host-strip" nasm dpkg-source apt-get make; do
    command -v "$tool" >/dev/null || die "$tool is missing; run scripts/setup.sh"
done
[ -f "/usr/$host/lib/libz.a" ] || die "libz-mingw-w64-dev is missing; run scripts/setup.sh"

mkdir -p "$cache/work"
# One build at a time per cache, whichever build tree asks.
exec 8>"$cache/lock"
if ! flock -n 8; then
    say "waiting for another build of it to finish"
    flock 8
fi

# What the build depends on besides the sources: this script and the tools.
toolchain=$(
    dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
        mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm 2>/dev/null || true
    "$host-gcc-posix" -dumpfullversion
    nasm -v
)
build_id=$( (sha256sum <"$script"; echo "$toolchain") | sha256sum | cut -c1-16)

# The private apt: Debian 12's deb-src entries for the machine's own Debian
# mirrors, its own lists and state; its own etc/ holds only the source list,
# so no system source or pinning comes in.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc"
touch "$apt_dir/status"
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null |
    sort -u | while read -r uri release; do
        case $release in
            bookworm | bookworm-security) echo "deb-src [signed-by=$keyring] $uri $release main" ;;
        esac
    done >"$apt_dir/etc/sources.list.new"
[ -s "$apt_dir/etc/sources.list.new" ] ||
    die "no Debian 12 (bookworm, bookworm-security) entry in the machine's apt sources"
mv "$apt_dir/etc/sources.list.new" "$apt_dir/etc/sources.list"
apt_options=(
    -o Dir::Etc="$apt_dir/etc"
    -o Dir::State="$apt_dir"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::State::status="$apt_dir/status"
    -o Dir::Cache="$apt_dir/cache"
    -o Acquire::Languages=none
    -o Acquire::Retries=1
    -o Acquire::http::Timeout=30
)
# Root would hand the downloads to the _apt user, who cannot reach a cache
# under a private home.
if [ "$(id -u)" -eq 0 ]; then apt_options+=(-o APT::Sandbox::User=root); fi

online=1
if ! apt-get "${apt_options[@]}" -o APT::Update::Error-Mode=any -q update \
    >"$cache/work/apt-update.log" 2>&1; then
    online=0
fi
dsc_lines=""
if [ $online = 1 ]; then
    # apt prints each file with the hash the signed index gives for it, so the
    # .dsc files' hashes are known before anything is downloaded.
    if dsc_lines=$(apt-get "${apt_options[@]}" -q source --print-uris --only-source "${packages[@]}" \
        2>>"$cache/work/apt-update.log" | grep "^'.*\.dsc' "); then
        [ "$(echo "$dsc_lines" | wc -l)" = ${#packages[@]} ] || die "not one .dsc per package: $dsc_lines"
    else
        online=0
    fi
fi

copy_out() {
    local entry=$1
    rm -rf "$out_dir.new"
    mkdir -p "$(dirname "$out_dir")"
    cp -a "$entry" "$out_dir.new"
    rm -f "$out_dir.new/build-id"
    rm -rf "$out_dir"
    mv "$out_dir.new" "$out_dir"
}

if [ $online = 0 ]; then
    newest=""
    for entry in "$cache"/*/; do
        entry=${entry%/}
        case $entry in *.new) continue ;; esac
        if [ -f "$entry/build-id" ] && [ "$(cat "$entry/build-id")" = "$build_id" ] &&
            { [ -z "$newest" ] || [ "$entry" -nt "$newest" ]; }; then
            newest=$entry
        fi
    done
    tail -n 5 "$cache/work/apt-update.log" >&2
    [ -n "$newest" ] || die "cannot reach Debian's source archive, and no ffmpeg.exe of this script and toolchain is cached"
    say "WARNING: cannot reach Debian's source archive; using the newest cached build, $newest"
    copy_out "$newest"
    exit 0
fi

key=$( (echo "$dsc_lines" | awk '{ print $2, $4 }'; echo "$build_id") | sha256sum | cut -c1-16)
entry=$cache/$key
if [ -f "$entry/ffmpeg.exe" ] && [ -f "$entry/ffprobe.exe" ]; then
    say "cached: $entry"
    copy_out "$entry"
    exit 0
fi

# A build from scratch, in a folder that becomes the cache entry only when
# everything is in place.
say "building $key (about half an hour on two cores); log: $cache/work/$key.log"
build=$cache/work/$key.build
log=$cache/work/$key.log
# Under the lock, what an interrupted build left is garbage.
rm -rf "$cache"/work/*.build "$cache"/*.new
mkdir -p "$build/src" "$entry.new/source"
: >"$log"
trap 'status=$?; if [ $status -ne 0 ]; then say "failed; the end of $log:"; tail -n 40 "$log" >&2; fi' EXIT
run() { echo "+ $*" >>"$log"; nice -n 19 "$@" >>"$log" 2>&1; }
jobs=$(nproc)

say "fetching and unpacking the Debian sources"
(cd "$build/src" && run apt-get "${apt_options[@]}" -q source --download-only --only-source "${packages[@]}")
for p in "${packages[@]}"; do
    (cd "$build" && run dpkg-source -x src/${p}_*.dsc "$p")
done
cp -a "$build/src/." "$entry.new/source/"
cp "$script" "$entry.new/source/"

deps=$build/deps
say "building libogg"
(cd "$build/libogg" && run ./configure --host=$host --prefix="$deps" --disable-shared --enable-static \
    CC=$host-gcc-posix && run make -j"$jobs" && run make install)
say "building libvorbis"
(cd "$build/libvorbis" && run ./configure --host=$host --prefix="$deps" --disable-shared --enable-static \
    --with-ogg="$deps" --disable-docs --disable-examples CC=$host-gcc-posix &&
    run make -j"$jobs" && run make install)

# -version shows this configure line, and assertion messages show source
# file names: the build runs in the source folder with relative paths only,
# so nothing names the machine's folders.
ffmpeg_version=$(dpkg-parsechangelog -l "$build/ffmpeg/debian/changelog" -S Version)
debian_revision=${ffmpeg_version#*-}
configure_options=(
    --target-os=mingw32 --arch=x86_64 --cross-prefix=$host-
    --cc=$host-gcc-posix --cxx=$host-g++-posix
    --pkg-config=pkg-config --pkg-config-flags=--static
    --extra-version="$debian_revision"
    --extra-cflags=-I../deps/include --extra-ldflags="-L../deps/lib -static -static-libgcc"
    --disable-autodetect --enable-w32threads --enable-zlib --enable-libvorbis
    --disable-network --disable-doc --disable-ffplay
    --disable-debug --enable-static --disable-shared
    --disable-avdevice --disable-devices --disable-swscale
    --disable-protocols --enable-protocol=file,pipe
    --disable-encoders --enable-encoder=aac,flac,mp2,libvorbis
    --disable-filters
    --enable-filter=aresample,aformat,anull,atrim,pan,volume,dynaudnorm,loudnorm,alimiter
    # image2: a Matroska cover image is copied out to a file, then attached again.
    --disable-muxers
    --enable-muxer=matroska,webm,avi,flv,f4v,mov,mp4,ipod,tgp,tg2,psp,ismv,mpeg1system,mpeg1vcd,mpeg2vob,mpeg2dvd,mpeg2svcd,mpegts,asf,asf_stream,ogg,ogv,nut,rm,mxf,dv,wtv,image2
)
say "configuring FFmpeg $ffmpeg_version"
# Git must not take the version from a repository the cache happens to be in.
export GIT_CEILING_DIRECTORIES=$build
(cd "$build/ffmpeg" && PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" run ./configure "${configure_options[@]}")
say "building FFmpeg (the long part)"
(cd "$build/ffmpeg" && run make -j"$jobs" ffmpeg.exe ffprobe.exe)
for program in ffmpeg.exe ffprobe.exe; do
    cp "$build/ffmpeg/$program" "$entry.new/$program"
    run "$host-strip" "$entry.new/$program"
    if strings -a "$entry.new/$program" | grep -F -e "$build" -e "$cache" -e "$HOME/" >>"$log"; then
        die "$program names a folder of this machine"
    fi
done

cp "$build/ffmpeg/COPYING.LGPLv2.1" "$entry.new/ffmpeg-COPYING.LGPLv2.1.txt"
cp "$build/libogg/COPYING" "$entry.new/libogg-COPYING.txt"
cp "$build/libvorbis/COPYING" "$entry.new/libvorbis-COPYING.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$entry.new/zlib-copyright.txt"
# winpthreads and the C runtime's start-up code are linked in statically.
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$entry.new/mingw-w64-copyright.txt"

version_of() { dpkg-parsechangelog -l "$build/$1/debian/changelog" -S Version; }
ffmpeg_line=$(grep -m1 -o 'FFMPEG_VERSION "[^"]*"' "$build/ffmpeg/libavutil/ffversion.h" | cut -d'"' -f2)
# Quoted as -version shows it.
configuration=$(sed -n 's/^#define FFMPEG_CONFIGURATION "\(.*\)"$/\1/p' "$build/ffmpeg/config.h")
cat >"$entry.new/ffmpeg-README.txt" <<README
bin\\ffmpeg.exe is FFmpeg $ffmpeg_line for 64-bit Windows, the transcoder
Tessarin runs, and bin\\ffprobe.exe the same FFmpeg's reader, which tells
Tessarin what a file holds. They are free software under the GNU Lesser
General Public License 2.1 or later (ffmpeg-COPYING.LGPLv2.1.txt); no GPL or
non-free part is enabled.

They were built, with their libraries linked in statically, from Debian 12's
source packages, Debian's patches applied:
  ffmpeg    $(version_of ffmpeg)
  libogg    $(version_of libogg)    (libogg-COPYING.txt)
  libvorbis $(version_of libvorbis)    (libvorbis-COPYING.txt)
and with Debian's packages
  libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)    zlib (zlib-copyright.txt)
  mingw-w64-x86-64-dev $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)    winpthreads and the C runtime
                                         (mingw-w64-copyright.txt)
  gcc-mingw-w64-x86-64-posix $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
  nasm $(dpkg-query -W -f='${Version}' nasm)

FFmpeg's configuration:
  $configuration

The source: Tessarin-<version>-win64-ffmpeg-source.tar.xz, published beside
the Tessarin installer, holds these source packages (.dsc, original and
Debian tarballs) and the script that built these programs
(build_windows_ffmpeg.sh). Debian keeps them too: on Debian,
  apt-get source ffmpeg=$(version_of ffmpeg) libogg=$(version_of libogg) libvorbis=$(version_of libvorbis)
or from Debian's snapshot archive.
README

echo "$build_id" >"$entry.new/build-id"
rm -rf "$entry"
mv "$entry.new" "$entry"
rm -rf "$build"
say "built: $entry"
copy_out "$entry"
