# "Open with" for the movie types, written by the NSIS installer per machine
# and taken out again by its uninstaller. Tessarin is registered the way an
# application that opens files is: Applications\tessarin.exe with its open
# command, its name and the types it supports, and an OpenWithList entry for
# each type so that "Open with" lists it. No type's default is touched.
# Included by PackagingWindows.cmake before include(CPack).
set(TESSARIN_MOVIE_EXTENSIONS .mkv .avi .flv .mp4 .mov .m4v .vob .ts .mts .m2ts .mpg .mpeg)

set(classes "Software\\Classes")
set(application "${classes}\\Applications\\tessarin.exe")
# Explorer reads its file associations again on this (SHCNE_ASSOCCHANGED).
set(association_changed "System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'\n")

set(register "WriteRegStr HKLM \"${application}\" \"FriendlyAppName\" \"Tessarin\"\n")
string(APPEND register
    "WriteRegStr HKLM \"${application}\\shell\\open\\command\" \"\" '\"$INSTDIR\\tessarin.exe\" \"%1\"'\n")
set(unregister "DeleteRegKey HKLM \"${application}\"\n")
foreach(extension IN LISTS TESSARIN_MOVIE_EXTENSIONS)
    set(open_with_list "${classes}\\${extension}\\OpenWithList")
    string(APPEND register
        "WriteRegStr HKLM \"${application}\\SupportedTypes\" \"${extension}\" \"\"\n"
        "WriteRegStr HKLM \"${open_with_list}\\tessarin.exe\" \"\" \"\"\n")
    # Only the keys this left empty go: another program's entries, or the
    # type's own default, keep them.
    string(APPEND unregister
        "DeleteRegKey HKLM \"${open_with_list}\\tessarin.exe\"\n"
        "DeleteRegKey /ifempty HKLM \"${open_with_list}\"\n"
        "DeleteRegKey /ifempty HKLM \"${classes}\\${extension}\"\n")
endforeach()

# Written to files and included, since the CPack variables go through one
# more round of CMake's escaping than these backslashes could stand.
file(WRITE ${CMAKE_BINARY_DIR}/nsis/register_open_with.nsh "${register}${association_changed}")
file(WRITE ${CMAKE_BINARY_DIR}/nsis/unregister_open_with.nsh
    "${unregister}${association_changed}")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include '${CMAKE_BINARY_DIR}/nsis/register_open_with.nsh'")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "!include '${CMAKE_BINARY_DIR}/nsis/unregister_open_with.nsh'")
