# tessarin.exe: a GUI-subsystem program with its resources compiled in, and
# the transcoder at bin\ffmpeg.exe beside it.
enable_language(RC)
add_executable(tessarin WIN32
    ${CMAKE_CURRENT_LIST_DIR}/main_win32.cpp
    ${PROJECT_SOURCE_DIR}/res/tessarin.rc)
target_link_libraries(tessarin PRIVATE window_win32 app_support tessarin_warnings)
# windres finds the ids and the icon and manifest the script names.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/res/tessarin.rc APPEND PROPERTY INCLUDE_DIRECTORIES
    ${PROJECT_SOURCE_DIR}/ui ${PROJECT_SOURCE_DIR}/res)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/res/tessarin.rc APPEND PROPERTY OBJECT_DEPENDS
    ${PROJECT_SOURCE_DIR}/ui/resource_ids.h
    ${PROJECT_SOURCE_DIR}/res/tessarin.manifest
    ${PROJECT_SOURCE_DIR}/res/icons/tessarin.ico)
set_target_properties(tessarin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(TARGET windows_ffmpeg)
    add_dependencies(tessarin windows_ffmpeg)
endif()
