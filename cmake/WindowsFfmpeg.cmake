# No Debian package ships FFmpeg for Windows; this npm package holds a static
# 64-bit ffmpeg.exe (GPLv3) with the aac, flac, mp2 and libvorbis encoders.
# It is fetched once at build time and checked against the integrity value
# pinned here (what `npm view <package> dist.integrity` gave when it was
# chosen), never against what the registry says today.
set(TESSARIN_WINDOWS_FFMPEG_PACKAGE "@ffmpeg-installer/win32-x64@4.1.0")
set(TESSARIN_WINDOWS_FFMPEG_INTEGRITY
    "sha512-Drt5u2vzDnIONf4ZEkKtFlbvwj6rI3kxw1Ck9fpudmtgaZIHD4ucsWB2lCZBXRxJgXR+2IMSti+4rtM4C4rXgg==")

find_program(TESSARIN_NPM npm REQUIRED)
find_program(TESSARIN_NODE NAMES node nodejs REQUIRED)

set(TESSARIN_WINDOWS_FFMPEG ${CMAKE_BINARY_DIR}/bin/ffmpeg.exe)
add_custom_command(OUTPUT ${TESSARIN_WINDOWS_FFMPEG}
    COMMAND ${CMAKE_COMMAND}
        -DPACKAGE=${TESSARIN_WINDOWS_FFMPEG_PACKAGE}
        -DINTEGRITY=${TESSARIN_WINDOWS_FFMPEG_INTEGRITY}
        -DNPM=${TESSARIN_NPM}
        -DNODE=${TESSARIN_NODE}
        -DDOWNLOAD_DIR=${CMAKE_BINARY_DIR}/downloads
        -DBIN_DIR=${CMAKE_BINARY_DIR}/bin
        -P ${CMAKE_CURRENT_LIST_DIR}/fetch_windows_ffmpeg.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fetch_windows_ffmpeg.cmake
    COMMENT "Fetching ffmpeg.exe (${TESSARIN_WINDOWS_FFMPEG_PACKAGE})"
    VERBATIM)
add_custom_target(windows_ffmpeg ALL DEPENDS ${TESSARIN_WINDOWS_FFMPEG})
