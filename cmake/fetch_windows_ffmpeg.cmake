# cmake -DPACKAGE=... -DINTEGRITY=sha512-... -DNPM=... -DNODE=... -DDOWNLOAD_DIR=... -DBIN_DIR=...
#       -P fetch_windows_ffmpeg.cmake
# Packs the npm package into DOWNLOAD_DIR (kept, so a rebuild needs no
# network), checks it, and places ffmpeg.exe and the package's description
# (name, version, licence) in BIN_DIR.
cmake_minimum_required(VERSION 3.25)

function(integrity_of file result)
    execute_process(
        COMMAND ${NODE} -e
            "const c=require('crypto'),f=require('fs');process.stdout.write('sha512-'+c.createHash('sha512').update(f.readFileSync(process.argv[1])).digest('base64'))"
            ${file}
        OUTPUT_VARIABLE value RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot hash ${file}")
    endif()
    set(${result} "${value}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${DOWNLOAD_DIR})
file(GLOB tarballs ${DOWNLOAD_DIR}/*.tgz)
if(tarballs)
    list(GET tarballs 0 tarball)
    integrity_of(${tarball} actual)
    if(NOT actual STREQUAL INTEGRITY)
        file(REMOVE ${tarballs})
        set(tarball "")
    endif()
endif()
if(NOT tarball)
    execute_process(COMMAND ${NPM} pack --silent ${PACKAGE}
        WORKING_DIRECTORY ${DOWNLOAD_DIR}
        OUTPUT_VARIABLE packed OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "npm pack ${PACKAGE} failed")
    endif()
    set(tarball ${DOWNLOAD_DIR}/${packed})
    integrity_of(${tarball} actual)
    if(NOT actual STREQUAL INTEGRITY)
        file(REMOVE ${tarball})
        message(FATAL_ERROR "${PACKAGE}: integrity ${actual}, expected ${INTEGRITY}")
    endif()
endif()

set(unpacked ${DOWNLOAD_DIR}/unpacked)
file(REMOVE_RECURSE ${unpacked})
file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${unpacked}
     PATTERNS package/ffmpeg.exe package/package.json)
file(MAKE_DIRECTORY ${BIN_DIR})
file(COPY_FILE ${unpacked}/package/package.json ${BIN_DIR}/ffmpeg-package.json)
file(COPY_FILE ${unpacked}/package/ffmpeg.exe ${BIN_DIR}/ffmpeg.exe)
file(REMOVE_RECURSE ${unpacked})
