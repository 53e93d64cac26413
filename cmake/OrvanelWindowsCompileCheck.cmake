# Every Qt-free source and the command-line companion, compiled for Windows
# with the same compiler and warnings but only checked (-fsyntax-only): the
# Swiss Ephemeris, SQLite and libharu have no Windows builds here, so nothing
# could be linked. A new source is checked without being named here.
#
# Their headers come from a folder of links to just those libraries' headers,
# not from adding /usr/include after the MinGW headers: there any POSIX or
# glibc header that MinGW lacks (sys/wait.h, sys/mman.h, ...) would be found
# instead, and the check would pass code that can't build for Windows.
set(ORVANEL_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the Linux packages put the headers of the third-party libraries")
set(headers ${CMAKE_BINARY_DIR}/windows-check-headers)
file(REMOVE_RECURSE ${headers})
file(MAKE_DIRECTORY ${headers})
file(GLOB hpdf_headers RELATIVE ${ORVANEL_HOST_INCLUDE_DIR} ${ORVANEL_HOST_INCLUDE_DIR}/hpdf*.h)
foreach(header swephexp.h sweodef.h sqlite3.h ${hpdf_headers} CLI nlohmann)
  if(NOT EXISTS ${ORVANEL_HOST_INCLUDE_DIR}/${header})
    message(FATAL_ERROR "Windows compile check: ${ORVANEL_HOST_INCLUDE_DIR}/${header} is missing (scripts/setup installs it)")
  endif()
  file(CREATE_LINK ${ORVANEL_HOST_INCLUDE_DIR}/${header} ${headers}/${header} SYMBOLIC)
endforeach()
# HarfBuzz and FreeType are reached through their own include folders, as
# pkg-config gives them; fontconfig through its folder name.
file(GLOB shaping_headers ${ORVANEL_HOST_INCLUDE_DIR}/harfbuzz/* ${ORVANEL_HOST_INCLUDE_DIR}/freetype2/*
     ${ORVANEL_HOST_INCLUDE_DIR}/fontconfig)
foreach(header ${shaping_headers})
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${headers}/${name} SYMBOLIC)
endforeach()

file(GLOB sources CONFIGURE_DEPENDS
  ${ORVANEL_SOURCE_ROOT}/base/*.cpp ${ORVANEL_SOURCE_ROOT}/chart/*.cpp
  ${ORVANEL_SOURCE_ROOT}/match/*.cpp ${ORVANEL_SOURCE_ROOT}/index/*.cpp
  ${ORVANEL_SOURCE_ROOT}/rank/*.cpp ${ORVANEL_SOURCE_ROOT}/report/*/*.cpp ${ORVANEL_SOURCE_ROOT}/drawing/*.cpp
  ${ORVANEL_SOURCE_ROOT}/muhurta/*.cpp ${ORVANEL_SOURCE_ROOT}/import/*.cpp
  ${ORVANEL_SOURCE_ROOT}/cli/*.cpp)
list(FILTER sources EXCLUDE REGEX "(_test|_posix)\\.cpp$")

get_directory_property(warnings DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
set(stamps)
foreach(source ${sources})
  file(RELATIVE_PATH name ${ORVANEL_SOURCE_ROOT} ${source})
  set(stamp ${CMAKE_BINARY_DIR}/windows-compile-check/${name}.checked)
  get_filename_component(stamp_dir ${stamp} DIRECTORY)
  file(MAKE_DIRECTORY ${stamp_dir})
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 ${flags} ${warnings} -fsyntax-only
            -DORVANEL_VERSION="${PROJECT_VERSION}" -I${ORVANEL_SOURCE_ROOT} -isystem ${headers} -MD -MF ${stamp}.d -MT ${stamp} ${source}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${source}
    DEPFILE ${stamp}.d
    COMMENT "Checking ${name} for Windows"
    VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()
add_custom_target(orvanel_windows_compile_check ALL DEPENDS ${stamps})
