#!/usr/bin/env bash
# Makes small files built like the ones a real library holds, one a kind, with
# FFmpeg's own generators and the byte-made pieces in fixtures/.
#   library_kinds.sh FFMPEG OUT_DIR [KIND...]     (default: every kind)
# Kinds: dvd.vob guide.ts truehd.m2ts hires.mkv cover.mkv late.mkv dvb.ts
# bluray.m2ts xvid.avi, and, only when named, unknown.mkv (a track whose
# codec FFmpeg does not know, which no muxer takes).
set -euo pipefail
ffmpeg=$1 out=$2
shift 2
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
kinds=("$@")
[ $# -gt 0 ] || kinds=(dvd.vob guide.ts truehd.m2ts hires.mkv cover.mkv late.mkv dvb.ts
    bluray.m2ts xvid.avi)
mkdir -p "$out"

ff() { "$ffmpeg" -nostdin -v error -y "$@"; }
video() { echo -f lavfi -i "testsrc2=size=$1:rate=$2:duration=$3"; }
tone() { echo -f lavfi -i "sine=frequency=$1:sample_rate=$2:duration=$3"; }

# A DVD title set as a DVD authoring tool writes it: navigation packets,
# MPEG-2 video, AC3 5.1 and 2.0 in two languages, DVD bitmap subtitles.
make_dvd() {
    ff $(video 720x576 25 3) $(tone 440 48000 3) $(tone 660 48000 3) -i "$fixtures/captions.sup" \
        -map 0 -map 1 -map 2 -map 3 -c:v mpeg2video -b:v 2M -maxrate 8M -bufsize 1835k \
        -c:a ac3 -ac:a:0 6 -ac:a:1 2 -c:s dvdsub -metadata:s:a:0 language=eng \
        -metadata:s:a:1 language=fre -metadata:s:s:0 language=eng -t 3 -f dvd "$out/dvd.vob"
}

# A DVB recording: H.264, MP2 and AC3, DVB subtitles; guide.ts adds the
# broadcaster's programme guide (EIT) before it, as recorders keep it.
make_dvb() {
    ff $(video 320x240 25 3) $(tone 440 48000 3) $(tone 660 48000 3) -i "$fixtures/captions.sup" \
        -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast -c:a:0 mp2 -c:a:1 ac3 \
        -ac:a:1 6 -c:s dvb_subtitle -metadata:s:a:0 language=deu -metadata:s:a:1 language=deu \
        -metadata:s:s:0 language=deu -f mpegts "$1"
}

# A Blu-ray stream file (192-byte packets): H.264, the given audio, PGS.
make_bluray() {
    local target=$1
    shift
    ff $(video 320x240 24 3) $(tone 440 48000 3) $(tone 660 48000 3) -i "$fixtures/captions.sup" \
        -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset ultrafast "$@" -c:s copy \
        -mpegts_m2ts_mode 1 -f mpegts "$target"
}

for kind in "${kinds[@]}"; do
    case $kind in
    dvd.vob) make_dvd ;;
    dvb.ts) make_dvb "$out/dvb.ts" ;;
    guide.ts)
        make_dvb "$out/guide-body.ts"
        cat "$fixtures/programme_guide.ts" "$out/guide-body.ts" >"$out/guide.ts"
        rm "$out/guide-body.ts"
        ;;
    # TrueHD 5.1, which FFmpeg lists twice (the AC3 core on the same PID), and AC3.
    truehd.m2ts)
        make_bluray "$out/truehd.m2ts" -strict -2 -c:a:0 truehd -ac:a:0 6 -c:a:1 ac3 -ac:a:1 2
        ;;
    bluray.m2ts) make_bluray "$out/bluray.m2ts" -c:a:0 ac3 -ac:a:0 6 -c:a:1 pcm_bluray ;;
    # Hi-res audio: TrueHD at 24 bits and 96 kHz, DTS, E-AC3, and AAC that plays.
    hires.mkv)
        ff $(video 320x240 24 2) $(tone 440 96000 2) $(tone 550 48000 2) $(tone 660 48000 2) \
            $(tone 770 48000 2) -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset ultrafast \
            -strict -2 -c:a:0 truehd -sample_fmt:a:0 s32 -ac:a:0 6 -c:a:1 dca -ac:a:1 6 \
            -c:a:2 eac3 -ac:a:2 6 -c:a:3 aac -metadata:s:a:0 language=eng \
            -metadata:s:a:1 language=eng -metadata:s:a:2 language=spa -metadata:s:a:3 language=eng \
            -disposition:a:3 comment "$out/hires.mkv"
        ;;
    # A cover image, two fonts (one typed only as bytes), a text file and 300 chapters.
    cover.mkv)
        ff -f lavfi -i color=navy:size=96x128 -frames:v 1 "$out/cover.jpg"
        printf 'OTTO\0\0\0\0' >"$out/font.otf"
        printf '\0\1\0\0\0\0\0\0' >"$out/font.ttf"
        printf 'Ripped from the original disc.\n' >"$out/info.txt"
        {
            echo ";FFMETADATA1"
            for i in $(seq 0 299); do
                printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=Chapter %d\n' \
                    $((i * 10)) $((i * 10 + 10)) $((i + 1))
            done
        } >"$out/chapters.txt"
        ff $(video 320x240 24 3) $(tone 440 48000 3) -i "$out/chapters.txt" -map 0 -map 1 \
            -map_chapters 2 -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 \
            -attach "$out/cover.jpg" -metadata:s:t:0 mimetype=image/jpeg \
            -metadata:s:t:0 title=Front -attach "$out/font.otf" -metadata:s:t:1 mimetype=font/otf \
            -attach "$out/font.ttf" -metadata:s:t:2 mimetype=application/octet-stream \
            -attach "$out/info.txt" -metadata:s:t:3 mimetype=text/plain "$out/cover.mkv"
        rm "$out"/cover.jpg "$out"/font.otf "$out"/font.ttf "$out"/info.txt "$out"/chapters.txt
        ;;
    # Audio that starts 6 s in, after some 70 MB of video in the file.
    late.mkv)
        ff $(video 640x480 25 7) -itsoffset 6 $(tone 440 48000 1) -map 0 -map 1 -c:v rawvideo \
            -c:a ac3 -ac 6 "$out/late.mkv"
        ;;
    # XviD video with AC3 and a VBR MP3.
    xvid.avi)
        ff $(video 320x240 25 3) $(tone 440 48000 3) $(tone 660 44100 3) -map 0 -map 1 -map 2 \
            -c:v mpeg4 -vtag XVID -q:v 5 -c:a:0 ac3 -ac:a:0 6 -c:a:1 libmp3lame -q:a:1 4 \
            "$out/xvid.avi"
        ;;
    # The MP2 track's codec ID changed, as a tool of its own would write it.
    unknown.mkv)
        ff $(video 320x240 25 2) $(tone 440 48000 2) $(tone 660 48000 2) -map 0 -map 1 -map 2 \
            -c:v libx264 -preset ultrafast -c:a:0 ac3 -c:a:1 mp2 "$out/unknown-body.mkv"
        LC_ALL=C sed 's|A_MPEG/L2|A_QQQQ/L2|' "$out/unknown-body.mkv" >"$out/unknown.mkv"
        rm "$out/unknown-body.mkv"
        ;;
    *)
        echo "unknown kind: $kind" >&2
        exit 2
        ;;
    esac
done
