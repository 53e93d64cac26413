# cmake -DATLAS=cities.tsv -DFROM=/usr/share/zoneinfo -DTO=folder -P copy_zone_files.cmake
# Copies the compiled time-zone file of each zone the atlas names, keeping
# their folders ("Asia/Kolkata").
file(STRINGS "${ATLAS}" rows REGEX "^[^#]")
set(zones "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "[^\t]+$" zone "${row}")
  list(APPEND zones "${zone}")
endforeach()
list(REMOVE_DUPLICATES zones)
foreach(zone IN LISTS zones)
  if(NOT EXISTS "${FROM}/${zone}")
    message(FATAL_ERROR "The atlas names the zone ${zone}, which ${FROM} lacks")
  endif()
  get_filename_component(folder "${TO}/${zone}" DIRECTORY)
  file(COPY "${FROM}/${zone}" DESTINATION "${folder}" FOLLOW_SYMLINK_CHAIN)
endforeach()
list(LENGTH zones count)
message(STATUS "Copied ${count} time-zone files to ${TO}")
