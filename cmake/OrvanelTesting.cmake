# orvanel_test_program(target SOURCES ... [LIBS ...])
# An executable that reaches the sources as "chart/chart_file.h" and so on and
# knows where the test data folder is: the tests and the fuzz targets.
function(orvanel_test_program target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  target_include_directories(${target} PRIVATE ${ORVANEL_SOURCE_ROOT})
  target_compile_definitions(${target} PRIVATE ORVANEL_TESTDATA_DIR="${ORVANEL_TESTDATA_DIR}")
endfunction()

# orvanel_add_test(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT seconds]
#                  [PROGRAM target] [ENVIRONMENT VAR=value ...] [DEFINITIONS ...])
# Every test gets the same environment: the test data folder, the offscreen Qt
# platform, a font cache of the build's own (never the home folder's),
# sanitizers that stop at the first fault, and a timeout. A test that
# runs one of the built programs names it as PROGRAM: its path is then
# ORVANEL_PROGRAM and it is built first. DEFINITIONS are its compile definitions.
# Without BUILD_TESTING nothing is made, so that the folders can declare their
# tests unconditionally and a build of the program alone needs no test library.
function(orvanel_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT;PROGRAM" "SOURCES;LIBS;LABELS;ENVIRONMENT;DEFINITIONS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  orvanel_test_program(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_PROGRAM)
    target_compile_definitions(${name} PRIVATE ORVANEL_PROGRAM="$<TARGET_FILE:${T_PROGRAM}>")
    add_dependencies(${name} ${T_PROGRAM})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;${T_ENVIRONMENT}")
endfunction()
