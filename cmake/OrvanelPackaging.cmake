# Desktop integration and the Debian package: `cmake --install`, or
# `cmake --build --preset release --target package` for the .deb.
include(GNUInstallDirs)

set(ORVANEL_APP_ID org.orvanel.Orvanel)
set(ORVANEL_HOMEPAGE "https://orvanel.org")
set(ORVANEL_DESKTOP_FILE ${CMAKE_CURRENT_SOURCE_DIR}/share/applications/${ORVANEL_APP_ID}.desktop)
set(ORVANEL_METAINFO_FILE ${CMAKE_CURRENT_SOURCE_DIR}/share/metainfo/${ORVANEL_APP_ID}.metainfo.xml)
set(ORVANEL_ICON_FILE ${CMAKE_CURRENT_SOURCE_DIR}/share/icons/hicolor/scalable/apps/${ORVANEL_APP_ID}.svg)

if(TARGET orvanel)
  install(TARGETS orvanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET orvanel-cli)
  install(TARGETS orvanel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${ORVANEL_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVANEL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ORVANEL_ICON_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_CONTACT "Orvanel developers <dev@orvanel.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${ORVANEL_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vedic matchmaking and a searchable chart library")
# Control files want the long description in lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orvanel computes the Ashtakoota compatibility of two Jagannatha Hora birth"
  "charts, with the nakshatra indicators and a master score, and writes an A4"
  "PDF report. It also indexes a folder tree of charts and their notes and"
  "searches them. The package holds the window program orvanel and the"
  "command-line companion orvanel-cli.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian has no section for astrology; its ephemeris tool swetest is in misc too.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the ephemeris files the library reads at run
# time, the Qt platform plugins the window loads (only recommended by Qt), the
# Noto fonts that names, places and remarks in other scripts print in, and the
# time-zone files a new chart's zone is read from.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "swe-basic-data, qt6-qpa-plugins, fonts-noto-core, tzdata")
# The search tab's caption has an emoji; without this font it shows as a box.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-color-emoji)
if(WIN32 AND ORVANEL_WINDOWS_DEPS)
  include(cmake/OrvanelWindowsProgram.cmake)
elseif(WIN32)
  include(cmake/OrvanelWindowsPackage.cmake)
endif()
include(CPack)

# The desktop entry and the AppStream file, as the validators and the software
# centres read them: hints count as faults here, so the menu shows one entry.
if(BUILD_TESTING)
  find_program(ORVANEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(ORVANEL_APPSTREAMCLI appstreamcli)
  if(NOT ORVANEL_DESKTOP_FILE_VALIDATE)
    set(ORVANEL_DESKTOP_FILE_VALIDATE desktop-file-validate)
  endif()
  if(NOT ORVANEL_APPSTREAMCLI)
    set(ORVANEL_APPSTREAMCLI appstreamcli)
  endif()
  add_test(NAME desktop_entry_validates
           COMMAND ${ORVANEL_DESKTOP_FILE_VALIDATE} ${ORVANEL_DESKTOP_FILE})
  set_tests_properties(desktop_entry_validates PROPERTIES
    LABELS desktop FAIL_REGULAR_EXPRESSION ": (error|warning|hint): ")
  add_test(NAME metainfo_validates
           COMMAND ${ORVANEL_APPSTREAMCLI} validate --no-net --strict ${ORVANEL_METAINFO_FILE})
  set_tests_properties(metainfo_validates PROPERTIES LABELS desktop)
  add_test(NAME desktop_files_match_project
           COMMAND ${CMAKE_COMMAND}
                   -DAPP_ID=${ORVANEL_APP_ID}
                   -DVERSION=${PROJECT_VERSION}
                   -DHOMEPAGE=${ORVANEL_HOMEPAGE}
                   -DDESKTOP_FILE=${ORVANEL_DESKTOP_FILE}
                   -DMETAINFO_FILE=${ORVANEL_METAINFO_FILE}
                   -DICON_FILE=${ORVANEL_ICON_FILE}
                   -DDOCS_DIR=${CMAKE_CURRENT_SOURCE_DIR}/docs
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckDesktopFiles.cmake)
  set_tests_properties(desktop_files_match_project PROPERTIES LABELS desktop)
endif()
