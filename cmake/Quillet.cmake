# quillet_library(<target> DEPS <targets...>)
# One static library per subsystem folder: every .cpp directly in the folder except main.cpp.
# A folder with no sources yet becomes an interface library, so dependents link either way.
function(quillet_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quillet_lsan_options(<var> <suppressions file>)
# The LSAN_OPTIONS entry of a test's environment. The sanitizers split options at spaces and
# colons unless a value is quoted, so the file's path is, for checkouts whose path has either.
function(quillet_lsan_options var file)
  set(${var} "LSAN_OPTIONS=suppressions=\"${file}\":print_suppressions=0" PARENT_SCOPE)
endfunction()

# quillet_test(<name> DIR <folder under tests/> LIBS <targets...> [SHARDS <n>])
# One test executable per subsystem: every .cpp in tests/<folder> plus the shared harness. Its
# ctest entry is <name>; with SHARDS, its tests are dealt out over n entries instead,
# <name>_1_of_<n> to <name>_<n>_of_<n> (GoogleTest's sharding: each test runs in exactly one), so a
# long program runs side by side with itself. The entries' environment is the target's property
# QUILLET_TEST_ENVIRONMENT, for other entries of the same program.
function(quillet_test name)
  cmake_parse_arguments(ARG "" "DIR;SHARDS" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Programs that link the core put its process-wide state back after every test.
  if(ARG_LIBS MATCHES "quillet_(core|card|api|shell|cardmgmt|community)")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/CoreState.cpp)
  endif()
  # Programs that can open a workbook use the reader program of this build.
  if(ARG_LIBS MATCHES "quillet_(platform|core|card|api|shell|cardmgmt|community)")
    set(setup ${PROJECT_SOURCE_DIR}/tests/common/XlsReaderSetup.cpp)
    target_sources(${name} PRIVATE ${setup})
    set_source_files_properties(${setup} PROPERTIES
      COMPILE_DEFINITIONS QUILLET_XLSREADER="$<TARGET_FILE:quillet-xlsreader>")
    add_dependencies(${name} quillet-xlsreader)
  endif()
  target_link_libraries(${name} PRIVATE quillet_testsupport ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Failures print Qt's values as they read (points, rectangles, texts), in every test.
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/common/QtPrinters.h)
  # A test program that runs away with memory (a window painted at tens of thousands of pixels
  # each way) is stopped by the sanitizer at 4 GiB, a few times what any needs, before it can take
  # the machine's memory from everything else on it.
  quillet_lsan_options(lsan_options ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
  set(environment
      QT_QPA_PLATFORM=offscreen
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:hard_rss_limit_mb=4096
      ${lsan_options}
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      QUILLET_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      QUILLET_BINARY_DIR=${PROJECT_BINARY_DIR})
  set_target_properties(${name} PROPERTIES QUILLET_TEST_ENVIRONMENT "${environment}")
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${environment}")
    return()
  endif()
  foreach(shard RANGE 1 ${ARG_SHARDS})
    math(EXPR index "${shard} - 1")
    set(entry ${name}_${shard}_of_${ARG_SHARDS})
    add_test(NAME ${entry} COMMAND ${name})
    set_tests_properties(${entry} PROPERTIES TIMEOUT 1800 ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
