# cmake -DATLAS=cities.tsv -DFROM=/usr/share/zoneinfo -DTO=folder -P copy_zone_files.cmake
# Copies the compiled time-zone file of each zone the atlas names, keeping
# their folders ("Asia/Kolkata").
file(STRINGS "${ATLAS}" rows ENCODING UTF-8 REGEX "^[^#]")
set(zones "")
foreach(row IN LISTS rows)
  # A name with a ';' splits its row in two here. The zone is the eighth
  # field, before the other names (none in older lists): the first field
  # from which no tab follows but the other names'.
  if("${row}" MATCHES "\t([A-Za-z][A-Za-z0-9_+/-]*)(\t[^\t]*)?$")
    list(APPEND zones "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES zones)
foreach(zone IN LISTS zones)
  if(NOT EXISTS "${FROM}/${zone}")
    message(FATAL_ERROR "The atlas names the zone ${zone}, which ${FROM} lacks")
  endif()
  # A real file, never a link: Windows keeps no Linux links.
  configure_file("${FROM}/${zone}" "${TO}/${zone}" COPYONLY)
endforeach()
list(LENGTH zones count)
message(STATUS "Copied ${count} time-zone files to ${TO}")
