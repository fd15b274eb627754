# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packaging: `cmake --install build --prefix P` lays the program out as Linux
# programs are; `cpack -G DEB` (run in the build folder) makes a Debian package of the same.

set(_data_files
  "${QUILLET_RUNTIME_DIR}/dsp_data.dll"
  "${PROJECT_SOURCE_DIR}/data/app.ini"
  "${PROJECT_SOURCE_DIR}/data/branding.ini")
set(_read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(TARGETS quillet RUNTIME DESTINATION ${QUILLET_INSTALL_BINDIR})
if(TARGET quillet-split)
  install(TARGETS quillet-split RUNTIME DESTINATION ${QUILLET_INSTALL_BINDIR})
endif()
install(TARGETS vadu vcdimage dvdimage clipjoin RUNTIME DESTINATION ${QUILLET_INSTALL_TOOLDIR})
install(TARGETS vplayer PirexIcons TemoIcons LIBRARY DESTINATION ${QUILLET_INSTALL_TOOLDIR})
install(FILES ${_data_files} DESTINATION ${QUILLET_INSTALL_DATADIR} PERMISSIONS ${_read_only})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/help" DESTINATION ${QUILLET_INSTALL_DATADIR}
        FILE_PERMISSIONS ${_read_only}
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE)
install(FILES ${QUILLET_QM_FILES} DESTINATION ${QUILLET_INSTALL_DATADIR}/translations
        PERMISSIONS ${_read_only})

# The desktop's view of the program: menu entry, icons and software-centre description.
install(FILES "${QUILLET_DESKTOP_DIR}/${QUILLET_APP_ID}.desktop"
        DESTINATION share/applications PERMISSIONS ${_read_only})
install(FILES "${QUILLET_DESKTOP_DIR}/${QUILLET_APP_ID}.metainfo.xml"
        DESTINATION share/metainfo PERMISSIONS ${_read_only})
install(FILES "${QUILLET_APP_ICON_SVG}" DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${QUILLET_APP_ID}.svg PERMISSIONS ${_read_only})
foreach(_size ${QUILLET_APP_ICON_SIZES})
  install(FILES "${QUILLET_DESKTOP_DIR}/icons/${_size}/${QUILLET_APP_ID}.png"
          DESTINATION share/icons/hicolor/${_size}x${_size}/apps PERMISSIONS ${_read_only})
endforeach()

# Manual pages, shell completion for quillet-split, and the package's copyright and changelog.
foreach(_page quillet.1 quillet-split.1)
  install(FILES "${QUILLET_DOC_DIR}/${_page}.gz" DESTINATION share/man/man1
          PERMISSIONS ${_read_only})
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/data/completions/quillet-split.bash"
        DESTINATION share/bash-completion/completions RENAME quillet-split
        PERMISSIONS ${_read_only})
install(FILES "${PROJECT_SOURCE_DIR}/data/completions/_quillet-split"
        DESTINATION share/zsh/vendor-completions PERMISSIONS ${_read_only})
install(FILES "${PROJECT_SOURCE_DIR}/data/completions/quillet-split.fish"
        DESTINATION share/fish/vendor_completions.d PERMISSIONS ${_read_only})
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright" "${QUILLET_DOC_DIR}/changelog.gz"
        DESTINATION share/doc/quillet PERMISSIONS ${_read_only})

set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VENDOR "Quillet Software")
set(CPACK_PACKAGE_CONTACT "Quillet Software <support@quillet.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Video splitter: cuts one video into clips")
# One quoted string (separate ones would be joined with ';'), its lines short enough for
# the package's description.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillet opens a video, lets you mark a range on its timeline and cuts the range\n\
into one clip, a number of equal clips, clips of so many seconds or of so many\n\
megabytes, in formats for players, phones and VCD, SVCD and DVD discs.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillet)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# Libraries the binaries link are found by dpkg-shlibdeps; these are what the program runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "ffmpeg, vcdimager, dvdauthor, fonts-liberation, xdg-utils, qt6-qpa-plugins")
# Qt's own texts (the file dialog's buttons, say) in the window's language; the window's
# own translations ship with the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
