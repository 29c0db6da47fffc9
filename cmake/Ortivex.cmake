# Target helpers: the only place where compiler flags, include roots and test registration live.

set(ORTIVEX_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Flags every target of ours gets. The geometry relies on IEEE rounding of each operation,
# so contraction into fused multiply-adds is off everywhere.
function(ortivex_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  target_include_directories(${target} PUBLIC ${ORTIVEX_ROOT}/Libs ${ORTIVEX_ROOT}/Platform)
  if(ORTIVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# ortivex_library(Name SOURCES a.cpp b.cpp LINKS Lib1 Lib2)
function(ortivex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  ortivex_defaults(${name})
endfunction()

# ortivex_tests(Name SOURCES ... LINKS ...): the one GoogleTest binary of a library, <Name>Tests.
function(ortivex_tests name)
  if(NOT ORTIVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name}Tests ${ARG_SOURCES})
  target_link_libraries(${name}Tests PRIVATE ${name} ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  ortivex_defaults(${name}Tests)
  target_compile_definitions(${name}Tests PRIVATE
                             ORTIVEX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name}Tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ORTIVEX_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# ortivex_benchmark(Name SOURCES ... LINKS ...): <Name>Bench, built with everything, never run by CTest.
function(ortivex_benchmark name)
  if(NOT ORTIVEX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name}Bench ${ARG_SOURCES})
  target_link_libraries(${name}Bench PRIVATE ${name} ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  ortivex_defaults(${name}Bench)
endfunction()
