# The Windows installer, made with `cpack -G NSIS` after an MSVC build
# (docs/windows.md): the two programs, the DLLs they load from vcpkg and Qt,
# the Swiss Ephemeris data files, and a Start-menu entry.

set(ORVANEL_EPHEMERIS_FILES_DIR "" CACHE PATH
    "Folder of the Swiss Ephemeris data files (sepl_18.se1, semo_18.se1, seas_18.se1) to ship beside the program")
if(ORVANEL_EPHEMERIS_FILES_DIR)
  file(GLOB ephemeris_files ${ORVANEL_EPHEMERIS_FILES_DIR}/*.se1)
  install(FILES ${ephemeris_files} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Qt's own deployment tool puts Qt's DLLs and plugins beside the program.
if(TARGET orvanel AND COMMAND qt_generate_deploy_app_script)
  qt_generate_deploy_app_script(TARGET orvanel OUTPUT_SCRIPT orvanel_qt_deploy
                                NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${orvanel_qt_deploy})
endif()

# The other DLLs (SQLite, libharu and what they load) from vcpkg's folder;
# the system's own stay out.
set(orvanel_programs "")
foreach(program orvanel orvanel-cli)
  if(TARGET ${program})
    list(APPEND orvanel_programs "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}.exe")
  endif()
endforeach()
install(CODE "
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${orvanel_programs}
    RESOLVED_DEPENDENCIES_VAR dlls
    DIRECTORIES \"${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin\"
    PRE_EXCLUDE_REGEXES \"^api-ms-\" \"^ext-ms-\"
    POST_EXCLUDE_REGEXES \"[Ss]ystem32\" \"[Ss]ys[Ww][Oo][Ww]64\")
  file(INSTALL \${dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
")

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Orvanel)
set(CPACK_NSIS_PACKAGE_NAME Orvanel)
set(CPACK_NSIS_DISPLAY_NAME Orvanel)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The Start-menu entry. The program keeps its index in the folder it starts
# in, which must be the user's own: the program folder is not writable.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateDirectory '$LOCALAPPDATA\\\\Orvanel'
  SetOutPath '$LOCALAPPDATA\\\\Orvanel'
  CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Orvanel.lnk' '$INSTDIR\\\\${CMAKE_INSTALL_BINDIR}\\\\orvanel.exe'")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$MUI_TEMP\\\\Orvanel.lnk'")
