# cmake -DFOLDER=... -DPROGRAMS=a|b -DQT=... -DDLL_DIRS=a|b -DOBJDUMP=... -DSTRIP=... -DEPHEMERIS=a|b
#       -DFONTS=a|b -DFONT_LICENCES=a|b -DLICENSE=... [-DDATA=share folder] -P lay_out_folder.cmake
# Lays out the Windows program's folder anew: the programs, the DLLs they and
# Qt's plugins load (found in DLL_DIRS; Windows' own are left out), the
# plugins, the ephemeris files, the fonts, the licence, and the data files
# the build lays out in DATA (copied to share/).
cmake_minimum_required(VERSION 3.25)

foreach(list PROGRAMS DLL_DIRS EPHEMERIS FONTS FONT_LICENCES)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
file(COPY ${PROGRAMS} DESTINATION ${FOLDER})

# Qt looks for its plugins in these folders beside the program.
set(plugins
    ${QT}/plugins/platforms/qwindows.dll
    ${QT}/plugins/styles/qwindowsvistastyle.dll)
file(GLOB image_plugins ${QT}/plugins/imageformats/*.dll)
list(APPEND plugins ${image_plugins})
foreach(plugin IN LISTS plugins)
  get_filename_component(kind ${plugin} DIRECTORY)
  get_filename_component(kind ${kind} NAME)
  file(COPY ${plugin} DESTINATION ${FOLDER}/${kind})
endforeach()

# The DLLs each file loads, and theirs, found in DLL_DIRS by name in any
# case (as Windows finds them); the ones found nowhere must be Windows' own.
set(available "")
foreach(dir IN LISTS DLL_DIRS)
  file(GLOB dlls ${dir}/*.dll)
  foreach(dll IN LISTS dlls)
    get_filename_component(name ${dll} NAME)
    string(TOLOWER ${name} name)
    if(NOT DEFINED path_of_${name})
      set(path_of_${name} ${dll})
    endif()
  endforeach()
endforeach()
set(pending ${PROGRAMS} ${plugins})
set(seen "")
while(pending)
  list(POP_FRONT pending file)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
  foreach(entry IN LISTS names)
    string(REPLACE "DLL Name: " "" name "${entry}")
    string(STRIP ${name} name)
    string(TOLOWER ${name} name)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${name})
    if(DEFINED path_of_${name})
      file(COPY ${path_of_${name}} DESTINATION ${FOLDER})
      list(APPEND pending ${path_of_${name}})
    elseif(name MATCHES "^(qt6|lib|zlib)")
      message(FATAL_ERROR "${file} loads ${name}, which is not in ${DLL_DIRS}")
    endif()
  endforeach()
endwhile()

# Without their symbols: libstdc++'s DLL alone is 23 MB with them.
file(GLOB_RECURSE binaries ${FOLDER}/*.exe ${FOLDER}/*.dll)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${STRIP} failed")
endif()

if(DATA)
  file(COPY ${DATA}/ DESTINATION ${FOLDER}/share PATTERN ".*" EXCLUDE)
endif()
file(COPY ${EPHEMERIS} DESTINATION ${FOLDER}/ephe)
file(COPY ${FONTS} DESTINATION ${FOLDER}/fonts)

# Text files as Windows' own editors show them.
function(copy_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()
copy_text(${LICENSE} ${FOLDER}/LICENSE.txt)
# Each font package's copyright file, named after the package.
foreach(licence IN LISTS FONT_LICENCES)
  get_filename_component(package ${licence} DIRECTORY)
  get_filename_component(package ${package} NAME)
  copy_text(${licence} ${FOLDER}/fonts/${package}-copyright.txt)
endforeach()
