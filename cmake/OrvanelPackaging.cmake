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
# time, and the Qt platform plugins the window loads (only recommended by Qt).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "swe-basic-data, qt6-qpa-plugins")
# The search tab's caption has an emoji; without this font it shows as a box.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-color-emoji)
include(CPack)

