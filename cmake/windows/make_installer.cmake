# cmake -DFOLDER=... -DMAKENSIS=... -DSCRIPT=... -DVERSION=... -DOUTPUT=... -P make_installer.cmake
# Makes the installer of the laid-out folder. The uninstaller removes exactly
# the files the installer put there: a list made here, from the folder.
cmake_minimum_required(VERSION 3.25)

if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis is missing: scripts/setup installs nsis")
endif()
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
set(removal "")
set(folders "")
foreach(file IN LISTS files)
  string(REPLACE "/" "\\" name "${file}")
  string(APPEND removal "  Delete \"$INSTDIR\\${name}\"\n")
  get_filename_component(folder ${file} DIRECTORY)
  while(folder)
    list(APPEND folders ${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# Deepest first.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" name "${folder}")
  string(APPEND removal "  RMDir \"$INSTDIR\\${name}\"\n")
endforeach()
get_filename_component(work ${OUTPUT} DIRECTORY)
file(WRITE ${work}/installed-files.nsh "${removal}")

execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD
          -DVERSION=${VERSION} -DFOLDER=${FOLDER} -DOUTPUT=${OUTPUT}
          -DINSTALLED_FILES=${work}/installed-files.nsh ${SCRIPT}
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "makensis failed")
endif()
