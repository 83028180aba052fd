# No Debian package ships FFmpeg for Windows, so the build makes one from
# Debian 12's FFmpeg source package (LGPL) with the same mingw-w64 toolchain:
# scripts/build_windows_ffmpeg.sh, run at configure time, where it shows its
# progress. The first run takes about half an hour; later ones reuse its cache
# outside the build tree (TESSARIN_FFMPEG_CACHE, by default
# ~/.cache/tessarin/windows-ffmpeg) and take seconds.
set(TESSARIN_WINDOWS_FFMPEG_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/build_windows_ffmpeg.sh)
set(TESSARIN_WINDOWS_FFMPEG_BUILT ${CMAKE_BINARY_DIR}/windows-ffmpeg)
message(STATUS "Windows ffmpeg.exe: scripts/build_windows_ffmpeg.sh")
execute_process(
    COMMAND bash ${TESSARIN_WINDOWS_FFMPEG_SCRIPT} ${TESSARIN_WINDOWS_FFMPEG_BUILT}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/build_windows_ffmpeg.sh failed")
endif()
# A changed script is a changed build of ffmpeg.exe.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSARIN_WINDOWS_FFMPEG_SCRIPT})

# The transcoder, its prober and their notices, where the program and the
# packages take them.
set(TESSARIN_WINDOWS_FFMPEG ${CMAKE_BINARY_DIR}/bin/ffmpeg.exe)
set(TESSARIN_WINDOWS_FFPROBE ${CMAKE_BINARY_DIR}/bin/ffprobe.exe)
set(TESSARIN_WINDOWS_FFMPEG_NOTICES "")
foreach(name ffmpeg-README.txt ffmpeg-COPYING.LGPLv2.1.txt libogg-COPYING.txt
             libvorbis-COPYING.txt zlib-copyright.txt mingw-w64-copyright.txt)
    list(APPEND TESSARIN_WINDOWS_FFMPEG_NOTICES ${CMAKE_BINARY_DIR}/bin/${name})
endforeach()
# The Debian source files and the script, for the source archive beside the packages.
set(TESSARIN_WINDOWS_FFMPEG_SOURCE ${TESSARIN_WINDOWS_FFMPEG_BUILT}/source)

# Copied now, since the script may have switched to another cached build
# whose files are older than these; and by the build if one goes missing.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(copied "")
foreach(file ${TESSARIN_WINDOWS_FFMPEG} ${TESSARIN_WINDOWS_FFPROBE} ${TESSARIN_WINDOWS_FFMPEG_NOTICES})
    get_filename_component(name ${file} NAME)
    file(COPY_FILE ${TESSARIN_WINDOWS_FFMPEG_BUILT}/${name} ${file} ONLY_IF_DIFFERENT)
    add_custom_command(OUTPUT ${file}
        COMMAND ${CMAKE_COMMAND} -E copy ${TESSARIN_WINDOWS_FFMPEG_BUILT}/${name} ${file}
        DEPENDS ${TESSARIN_WINDOWS_FFMPEG_BUILT}/${name}
        VERBATIM)
    list(APPEND copied ${file})
endforeach()
add_custom_target(windows_ffmpeg ALL DEPENDS ${copied})
