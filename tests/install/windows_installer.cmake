# The installer under Wine, on the window tests' display and prefix.
add_test(NAME windows_installer
    COMMAND ${TESSARIN_DISPLAY_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/windows_installer_test.sh
        ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(windows_installer PROPERTIES
    LABELS "install" TIMEOUT 900 RESOURCE_LOCK wine_display)
