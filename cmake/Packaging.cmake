# Debian packages through CPack: cpack --config <build>/CPackConfig.cmake
# gives two, one per install component (res/CMakeLists.txt):
#   tessarin-cli  the console program, the private bin/ folder with the ffmpeg
#                 and ffprobe links both programs run, its manual page; no Qt
#   tessarin      the window, its desktop entry, icons and manual page; it
#                 depends on tessarin-cli of the same version for bin/
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_CONTACT "The Tessarin developers <tessarin@users.noreply.github.com>")
# CPack would drop the fourth version component otherwise.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Empty, not unset: CPack would put this one summary before each package's own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tessarin-cli)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tessarin)
# "tessarin-cli (= <version>)" in the window's Depends.
set(CPACK_COMPONENT_WINDOW_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Each description: its summary line, then one string per line of the long one.
set(tessarin_what
    "Tessarin re-encodes only the AC3, E-AC3, DTS or TrueHD audio of a movie"
    "file to stereo FLAC, AAC, Vorbis or MP2 and copies every other stream"
    "unchanged, so that the Mirelo mobile player can play it. The conversion"
    "is done by FFmpeg.")
string(JOIN "\n" CPACK_COMPONENT_CLI_DESCRIPTION
    "Make movies playable on the Mirelo player, from the command line"
    ${tessarin_what}
    "This package holds tessarin-cli, which converts files and folders"
    "several at a time with no window system, for scripts and servers; its"
    "plain or JSON lines and exit status suit job logs and GNU parallel.")
string(JOIN "\n" CPACK_COMPONENT_WINDOW_DESCRIPTION
    "Make movies with AC3 audio playable on the Mirelo player"
    ${tessarin_what}
    "This package holds the Qt window, in which a file or a list of files is"
    "chosen and the progress is shown.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessarin.github.io/")
# The Qt and C++ runtime come from dpkg-shlibdeps, for each package from its
# own programs; ffmpeg is run, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "ffmpeg")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "ffmpeg")
# Qt hands its file dialogs to the desktop's own chooser through these
# platform themes (GNOME-like desktops pick the GTK one by themselves; the
# portal one serves sandboxes and QT_QPA_PLATFORMTHEME=xdgdesktopportal).
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS
    "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
# The desktop database learns the movie types the desktop entry opens.
set(CPACK_DEBIAN_WINDOW_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_LIST_DIR}/debian/postinst;${CMAKE_CURRENT_LIST_DIR}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's bin/ffmpeg and bin/ffprobe links point at the programs found
# here; the ffmpeg package puts both in /usr/bin.
foreach(program ffmpeg ffprobe)
    string(TOUPPER ${program} name)
    if(NOT TESSARIN_SYSTEM_${name} STREQUAL "/usr/bin/${program}")
        message(WARNING "TESSARIN_SYSTEM_${name} is ${TESSARIN_SYSTEM_${name}}; "
            "a package built now links to it instead of /usr/bin/${program}.")
    endif()
endforeach()

include(CPack)
