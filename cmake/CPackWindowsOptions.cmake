# Read by CPack once for each generator, and again after each has built its
# package (then CPACK_PACKAGE_FILES is set).
if(DEFINED CPACK_PACKAGE_FILES)
    # FFmpeg's source archive, beside the packages; the same for both, so
    # written again whole each time rather than compared.
    set(name ${CPACK_TESSARIN_FFMPEG_SOURCE_NAME})
    set(staging ${CPACK_TOPLEVEL_DIRECTORY}/ffmpeg-source)
    file(REMOVE_RECURSE ${staging})
    file(COPY ${CPACK_TESSARIN_FFMPEG_SOURCE}/ DESTINATION ${staging}/${name})
    file(COPY ${CPACK_TESSARIN_FFMPEG_README} DESTINATION ${staging}/${name})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E tar cJf ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.xz.part ${name}
        WORKING_DIRECTORY ${staging}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot write ${name}.tar.xz")
    endif()
    file(RENAME ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.xz.part ${CPACK_PACKAGE_DIRECTORY}/${name}.tar.xz)
    file(REMOVE_RECURSE ${staging})
    return()
endif()

# Only the ZIP unpacks into a folder of its own.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
