# Sourced by the list benchmarks: the clips they convert.
# make_ac3_clips FFMPEG FOLDER COUNT SECONDS: FOLDER/clip001.mkv … of H.264
# video and 5.1 AC3 audio, each clip a tone of its own.
make_ac3_clips() {
    local ffmpeg=$1 folder=$2 count=$3 seconds=$4 i
    for ((i = 1; i <= count; i++)); do
        "$ffmpeg" -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 \
            -f lavfi -i "sine=frequency=$((200 + 10 * i)):sample_rate=48000" -t "$seconds" \
            -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 "$(printf '%s/clip%03d.mkv' "$folder" "$i")"
    done
}
