# The Windows installer and ZIP through CPack, built on Debian with its nsis:
#   cpack --config <build>/CPackConfig.cmake
# gives Tessarin-<version>-win64.exe and .zip. Both hold tessarin.exe and the
# console program tessarin-cli.exe side by side, with the transcoder at
# bin\ffmpeg.exe and its prober at bin\ffprobe.exe, where both programs look
# for them, and the licences. The installer installs per machine into Program
# Files, adds a Start-menu entry and an uninstaller.
install(TARGETS tessarin tessarin-cli RUNTIME DESTINATION .)
install(FILES ${TESSARIN_WINDOWS_FFMPEG} ${TESSARIN_WINDOWS_FFPROBE} DESTINATION bin)
# FFmpeg's LGPL, the notices of what is linked into it (libogg, libvorbis,
# zlib, winpthreads) and ffmpeg-README.txt, which names the build and its source.
install(FILES ${TESSARIN_WINDOWS_FFMPEG_NOTICES} DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# SQLite, linked into the programs: its public-domain notice and README,
# beside the programs' own licence.
install(FILES ${TESSARIN_WINDOWS_SQLITE_NOTICES} DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
# CPack would drop the fourth version component otherwise.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Tessarin-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Make movies with AC3 audio playable on the Mirelo player")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessarin)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tessarin)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES OFF)

# The window's Start-menu entry only; the PATH is left alone, so
# tessarin-cli.exe is run by its full path or from its folder.
set(CPACK_PACKAGE_EXECUTABLES tessarin Tessarin)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Tessarin)
set(CPACK_NSIS_PACKAGE_NAME Tessarin)
set(CPACK_NSIS_INSTALLED_ICON_NAME tessarin.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/icons/tessarin.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/icons/tessarin.ico)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# A 64-bit installer: the program is 64-bit, and a 32-bit one would need the
# WOW64 layer that not every Wine has. Per machine: CPack's script asks for
# administrator rights and writes the shortcuts for all users.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# Only the ZIP unpacks into a folder of its own; NSIS cannot have one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackWindowsOptions.cmake)
# The LGPL asks that FFmpeg's source go with the program: beside the packages,
# Tessarin-<version>-win64-ffmpeg-source.tar.xz holds the Debian source files
# ffmpeg.exe was built from and the script that built it.
set(CPACK_TESSARIN_FFMPEG_SOURCE ${TESSARIN_WINDOWS_FFMPEG_SOURCE})
set(CPACK_TESSARIN_FFMPEG_README ${CMAKE_BINARY_DIR}/bin/ffmpeg-README.txt)
set(CPACK_TESSARIN_FFMPEG_SOURCE_NAME Tessarin-${PROJECT_VERSION}-win64-ffmpeg-source)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackWindowsOptions.cmake)

# ---- Desktop integration: "Open with" for the movie types ----
include(${CMAKE_CURRENT_LIST_DIR}/WindowsOpenWith.cmake)
# ---- end of desktop integration ----

include(CPack)
