# The part of Orvanel that needs no third-party library but GoogleTest: the
# base library (with the file layer and the folder walk), the chart file
# readers and writer, and the atlas of places with their time zones, with
# their tests. The Windows cross build (preset "windows") builds
# this, runs the tests under Wine, and checks that every other Qt-free source
# and the command-line companion compile for Windows.

# GoogleTest from the sources Debian's googletest package ships.
set(ORVANEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVANEL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

enable_testing()
include(${CMAKE_CURRENT_LIST_DIR}/OrvanelTesting.cmake)

set(ORVANEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(ORVANEL_TESTDATA_DIR ${CMAKE_SOURCE_DIR}/testdata)

if(WIN32 AND CMAKE_CROSSCOMPILING)
  find_program(ORVANEL_WINE wine REQUIRED)
  # Every test runs under Wine, in a prefix inside the build folder.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/run_under_wine ${CMAKE_BINARY_DIR}/wine-prefix)
  # Wine shows the Linux root as drive Z:.
  set(ORVANEL_TESTDATA_DIR "Z:${CMAKE_SOURCE_DIR}/testdata")

  # Wine can make neither junctions nor symbolic links, but shows a Linux
  # link to a folder as a folder link: the tests find such a tree here.
  set(link_tree ${CMAKE_BINARY_DIR}/folder-link-tree)
  file(REMOVE_RECURSE ${link_tree})
  file(MAKE_DIRECTORY ${link_tree}/library ${link_tree}/elsewhere)
  file(WRITE ${link_tree}/library/near.jhd "near")
  file(WRITE ${link_tree}/elsewhere/far.jhd "far")
  file(CREATE_LINK ../elsewhere ${link_tree}/library/linked SYMBOLIC)
  set(ORVANEL_FOLDER_LINK_TREE "Z:${link_tree}")
endif()

add_subdirectory(${CMAKE_SOURCE_DIR}/base ${CMAKE_BINARY_DIR}/base)
add_subdirectory(${CMAKE_SOURCE_DIR}/chart ${CMAKE_BINARY_DIR}/chart)
add_subdirectory(${CMAKE_SOURCE_DIR}/atlas ${CMAKE_BINARY_DIR}/atlas)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/OrvanelWindowsCompileCheck.cmake)
endif()
