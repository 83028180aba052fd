# Win32 supplies the seam on Windows: the dialog templates of res/tessarin.rc,
# the system's message boxes, file dialogs and shell.
add_library(window_win32 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/controls_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_window_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/prompts_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/show_in_folder_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_placement_win32.cpp)
target_include_directories(window_win32 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(window_win32
    PUBLIC window_logic comctl32 comdlg32 shell32 ole32
    PRIVATE tessarin_warnings)
