# The Win32 window under Wine. Windows need a display: every test here runs
# through win32_display_run.sh, which brings up Xvfb, openbox and a Wine
# session of its own on them, in a prefix apart from the other tests'.
set(TESSARIN_DISPLAY_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix-display)
set(TESSARIN_DISPLAY_RUN bash ${CMAKE_CURRENT_LIST_DIR}/win32_display_run.sh
    ${PROJECT_SOURCE_DIR} ${TESSARIN_DISPLAY_WINE_PREFIX})

add_executable(window_win32_tests
    ${CMAKE_CURRENT_LIST_DIR}/window_win32_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_win32_job_test.cpp
    ${PROJECT_SOURCE_DIR}/res/tessarin.rc)
target_include_directories(window_win32_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(window_win32_tests PRIVATE
    window_win32 GTest::gtest GTest::gtest_main tessarin_warnings)
add_dependencies(window_win32_tests fake_transcoder)
if(TARGET windows_ffmpeg)
    add_dependencies(window_win32_tests windows_ffmpeg)
endif()
set_property(SOURCE ${PROJECT_SOURCE_DIR}/res/tessarin.rc
    TARGET_DIRECTORY window_win32_tests
    APPEND PROPERTY INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/ui ${PROJECT_SOURCE_DIR}/res)
add_test(NAME window_win32
    COMMAND ${TESSARIN_DISPLAY_RUN} ${PROJECT_SOURCE_DIR}/scripts/wine
        ${TESSARIN_DISPLAY_WINE_PREFIX} run $<TARGET_FILE:window_win32_tests>)
set_tests_properties(window_win32 PROPERTIES LABELS "ui" TIMEOUT 900 RESOURCE_LOCK wine_display)

# The real program, from outside.
add_executable(win32_probe ${CMAKE_CURRENT_LIST_DIR}/win32_probe.cpp)
target_include_directories(win32_probe PRIVATE ${PROJECT_SOURCE_DIR}/ui)
target_link_libraries(win32_probe PRIVATE tessarin_warnings)
target_link_options(win32_probe PRIVATE -municode)
add_test(NAME win32_program
    COMMAND ${TESSARIN_DISPLAY_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/win32_program_test.sh
        ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(win32_program PROPERTIES LABELS "ui" TIMEOUT 600 RESOURCE_LOCK wine_display)

# The installer, on the same display and prefix, with the same probe.
include(${PROJECT_SOURCE_DIR}/tests/install/windows_installer.cmake)
