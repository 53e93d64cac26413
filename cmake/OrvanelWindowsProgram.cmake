# The whole program for Windows, cross-built with MinGW-w64 against the
# libraries scripts/windows-deps builds from Debian's sources (`make windows`):
# the folder build/windows-program/Orvanel with both programs and everything
# they load, and its installer (`make windows-installer`). docs/windows.md.

set(ORVANEL_WINDOWS_QT ${ORVANEL_WINDOWS_DEPS}/qt6)
set(ORVANEL_WINDOWS_LIBS ${ORVANEL_WINDOWS_DEPS}/deps)

# The libraries are static: each brings what it links against itself.
foreach(module SWE HARFBUZZ FREETYPE FONTCONFIG)
  set_property(TARGET PkgConfig::${module} PROPERTY INTERFACE_LINK_LIBRARIES ${${module}_STATIC_LDFLAGS})
endforeach()
target_link_libraries(orvanel_hpdf INTERFACE -L${ORVANEL_WINDOWS_LIBS}/lib -lpng16 -lz)

# A window program: no console beside it.
set_target_properties(orvanel PROPERTIES WIN32_EXECUTABLE ON)
# UTF-8 as the programs' code page, where Windows offers it (cmake/windows/orvanel.manifest).
enable_language(RC)
target_sources(orvanel PRIVATE ${CMAKE_SOURCE_DIR}/cmake/windows/orvanel.rc)
target_sources(orvanel-cli PRIVATE ${CMAKE_SOURCE_DIR}/cmake/windows/orvanel.rc)

# The Swiss Ephemeris files of Debian's swe-basic-data.
set(ORVANEL_WINDOWS_EPHEMERIS_FILES
    /usr/share/libswe/ephe/sepl_18.se1 /usr/share/libswe/ephe/semo_18.se1
    /usr/share/libswe/ephe/seas_18.se1)
# The fonts of fonts-noto-core that names, places and remarks in the scripts
# of India and Sri Lanka print in, and URW's Helvetica lookalike for Latin
# beyond WinAnsi (fonts-urw-base35); the report also finds Windows' own.
# Noto Sans Symbols2 draws the window's symbols where Windows has no emoji font.
set(ORVANEL_WINDOWS_FONTS
    /usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf
    /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf
    /usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf)
set(ORVANEL_WINDOWS_FONT_LICENCES
    /usr/share/doc/fonts-noto-core/copyright /usr/share/doc/fonts-urw-base35/copyright)
foreach(family "" Bengali Devanagari Gujarati Gurmukhi Kannada Malayalam Oriya Sinhala Tamil Telugu)
  foreach(weight Regular Bold)
    list(APPEND ORVANEL_WINDOWS_FONTS /usr/share/fonts/truetype/noto/NotoSans${family}-${weight}.ttf)
  endforeach()
endforeach()
foreach(file IN LISTS ORVANEL_WINDOWS_EPHEMERIS_FILES ORVANEL_WINDOWS_FONTS ORVANEL_WINDOWS_FONT_LICENCES)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: scripts/setup installs swe-basic-data, fonts-noto-core and fonts-urw-base35")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(ORVANEL_MINGW_RUNTIME_DIR ${runtime_dll} DIRECTORY)
find_program(ORVANEL_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
find_program(ORVANEL_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
find_program(ORVANEL_MAKENSIS makensis)

# Data files other parts of the build lay out in share/ (the atlas and the
# time-zone files, where there are any) go into the folder's share/.
set(data_targets "")
set(data_folder "")
foreach(target orvanel_atlas_data orvanel_zoneinfo_data)
  if(TARGET ${target})
    list(APPEND data_targets ${target})
    set(data_folder -DDATA=${CMAKE_BINARY_DIR}/share)
  endif()
endforeach()

set(ORVANEL_WINDOWS_FOLDER ${CMAKE_BINARY_DIR}/Orvanel)
string(JOIN "|" fonts ${ORVANEL_WINDOWS_FONTS})
string(JOIN "|" font_licences ${ORVANEL_WINDOWS_FONT_LICENCES})
string(JOIN "|" ephemeris ${ORVANEL_WINDOWS_EPHEMERIS_FILES})
add_custom_target(orvanel_windows_folder ALL
  COMMAND ${CMAKE_COMMAND}
          -DFOLDER=${ORVANEL_WINDOWS_FOLDER}
          "-DPROGRAMS=$<TARGET_FILE:orvanel>|$<TARGET_FILE:orvanel-cli>"
          -DQT=${ORVANEL_WINDOWS_QT}
          "-DDLL_DIRS=${ORVANEL_WINDOWS_QT}/bin|${ORVANEL_MINGW_RUNTIME_DIR}|/usr/x86_64-w64-mingw32/lib"
          -DOBJDUMP=${ORVANEL_MINGW_OBJDUMP}
          -DSTRIP=${ORVANEL_MINGW_STRIP}
          "-DEPHEMERIS=${ephemeris}"
          "-DFONTS=${fonts}"
          "-DFONT_LICENCES=${font_licences}"
          -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE
          ${data_folder}
          -P ${CMAKE_SOURCE_DIR}/cmake/windows/lay_out_folder.cmake
  DEPENDS orvanel orvanel-cli ${data_targets} ${CMAKE_SOURCE_DIR}/cmake/windows/lay_out_folder.cmake
  COMMENT "Laying out ${ORVANEL_WINDOWS_FOLDER}"
  VERBATIM)

# NSIS, 64-bit: Program Files, a Start-menu entry and an uninstaller.
set(ORVANEL_WINDOWS_INSTALLER ${CMAKE_BINARY_DIR}/Orvanel-${PROJECT_VERSION}-setup.exe)
add_custom_target(orvanel_windows_installer
  COMMAND ${CMAKE_COMMAND}
          -DFOLDER=${ORVANEL_WINDOWS_FOLDER}
          -DMAKENSIS=${ORVANEL_MAKENSIS}
          -DSCRIPT=${CMAKE_SOURCE_DIR}/cmake/windows/orvanel.nsi
          -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${ORVANEL_WINDOWS_INSTALLER}
          -P ${CMAKE_SOURCE_DIR}/cmake/windows/make_installer.cmake
  DEPENDS orvanel_windows_folder
  COMMENT "Making ${ORVANEL_WINDOWS_INSTALLER}"
  VERBATIM)

# Under Wine (testing/windows/): the CLI against the Linux build's, the
# window on a virtual display, the installer into a fresh prefix.
set(ORVANEL_LINUX_CLI ${CMAKE_SOURCE_DIR}/build/dev/cli/orvanel-cli CACHE FILEPATH
    "The Linux build's orvanel-cli that the Windows one is compared with")
set(ORVANEL_WINDOWS_TEST_DIR ${CMAKE_BINARY_DIR}/wine-tests)
set(scripts ${CMAKE_SOURCE_DIR}/testing/windows)
enable_testing()
add_test(NAME windows_cli_matches_linux
         COMMAND ${scripts}/cli_matches_linux.sh ${ORVANEL_LINUX_CLI} ${ORVANEL_WINDOWS_FOLDER}
                 ${CMAKE_SOURCE_DIR}/testdata ${ORVANEL_WINDOWS_TEST_DIR})
add_test(NAME windows_window_starts
         COMMAND ${scripts}/window_starts.sh ${ORVANEL_WINDOWS_FOLDER} ${ORVANEL_WINDOWS_TEST_DIR})
add_test(NAME windows_installer_installs
         COMMAND ${scripts}/installer_installs.sh ${ORVANEL_WINDOWS_INSTALLER} ${ORVANEL_LINUX_CLI}
                 ${CMAKE_SOURCE_DIR}/testdata ${ORVANEL_WINDOWS_TEST_DIR})
# The window's paths between Qt and the libraries, where the local 8-bit code
# page is not UTF-8: the test beside the code, on GoogleTest from Debian's
# sources, with the folder's DLLs.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
add_executable(app_platform_paths_test ${CMAKE_SOURCE_DIR}/app/common/platform_paths_test.cpp)
target_link_libraries(app_platform_paths_test PRIVATE orvanel_app gtest_main)
add_dependencies(orvanel_windows_folder app_platform_paths_test)
add_test(NAME windows_platform_paths
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/run_under_wine ${ORVANEL_WINDOWS_TEST_DIR}/wine-prefix
                 $<TARGET_FILE:app_platform_paths_test>)
set_tests_properties(windows_platform_paths PROPERTIES
  TIMEOUT 300 RESOURCE_LOCK orvanel_wine_prefix
  ENVIRONMENT "WINEPATH=Z:${ORVANEL_WINDOWS_FOLDER}")
set_tests_properties(windows_cli_matches_linux windows_window_starts PROPERTIES
  TIMEOUT 600 RESOURCE_LOCK orvanel_wine_prefix)
set_tests_properties(windows_installer_installs PROPERTIES TIMEOUT 600)
# The Linux program's font cache in the build folder, not the home folder.
set_tests_properties(windows_cli_matches_linux windows_installer_installs PROPERTIES
  ENVIRONMENT "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")
