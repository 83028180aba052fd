# Debian package through CPack: cpack --config <build>/CPackConfig.cmake
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VENDOR "The Tessarin developers")
set(CPACK_PACKAGE_CONTACT "The Tessarin developers <tessarin@users.noreply.github.com>")
# CPack would drop the fourth version component otherwise.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Make movies with AC3 audio playable on the Mirelo player")
# One string per line of the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Tessarin re-encodes only the AC3 audio of a movie file to FLAC, AAC,"
    "Vorbis or MP2 and copies every other stream unchanged, so that the"
    "Mirelo mobile player can play it. The conversion is done by FFmpeg;"
    "one small window shows its progress.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tessarin.github.io/")
# The Qt and C++ runtime come from dpkg-shlibdeps; ffmpeg is run, not linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg")
# Qt hands its file dialogs to the desktop's own chooser through these
# platform themes (GNOME-like desktops pick the GTK one by themselves; the
# portal one serves sandboxes and QT_QPA_PLATFORMTHEME=xdgdesktopportal).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
# The desktop database learns the movie types the desktop entry opens.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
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
