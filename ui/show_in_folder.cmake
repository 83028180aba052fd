# Reveals a finished output file in the desktop's file manager.
add_library(show_in_folder STATIC ${CMAKE_CURRENT_LIST_DIR}/show_in_folder_qt.cpp)
target_include_directories(show_in_folder PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(show_in_folder PUBLIC Qt6::Core Qt6::Gui Qt6::DBus PRIVATE tessarin_warnings)
