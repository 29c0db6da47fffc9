# Target helpers: the only place where compiler flags, include roots and test registration live.

set(ORTIVEX_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Flags every target of ours gets. The geometry relies on IEEE rounding of each operation,
# so contraction into fused multiply-adds is off everywhere. UNINSTRUMENTED: under the sanitizers the
# target's own code is compiled without their checks, though linked with their runtime, which the
# libraries it links need (for code that such a build only compiles).
function(ortivex_defaults target)
  cmake_parse_arguments(ARG "UNINSTRUMENTED" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  target_include_directories(${target} PUBLIC ${ORTIVEX_ROOT}/Libs ${ORTIVEX_ROOT}/Platform)
  if(ORTIVEX_SANITIZE)
    if(NOT ARG_UNINSTRUMENTED)
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    endif()
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ORTIVEX_FUZZ)
    # Coverage for the fuzzer in every library it reaches; the fuzzer's own main comes only with a target.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Linux modules have no version resource: each deliverable carries the 52-byte fixed version block
# (signature 0xFEEF04BD, structure version, file and product version, flags, OS, type, subtype, date)
# in the ELF section ".ortivex_version", made from the project version. Toolra's
# GetModuleVersionInfo reads it back. `fileType` is 1 for a program, 2 for a library.
function(ortivex_version_source name fileType out)
  math(EXPR ms "(${PROJECT_VERSION_MAJOR} << 16) | ${PROJECT_VERSION_MINOR}" OUTPUT_FORMAT HEXADECIMAL)
  if(PROJECT_VERSION_TWEAK STREQUAL "")
    set(tweak 0)
  else()
    set(tweak ${PROJECT_VERSION_TWEAK})
  endif()
  math(EXPR ls "(${PROJECT_VERSION_PATCH} << 16) | ${tweak}" OUTPUT_FORMAT HEXADECIMAL)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.c)
  file(CONFIGURE OUTPUT ${file} CONTENT "#include <stdint.h>
__attribute__((section(\".ortivex_version\"), used))
static const uint32_t kVersionBlock[13] = {
  0xFEEF04BDu, 0x00010000u, ${ms}u, ${ls}u, ${ms}u, ${ls}u,
  0x3Fu, 0u, 0x40004u, ${fileType}u, 0u, 0u, 0u};
")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# ortivex_library(Name SOURCES a.cpp b.cpp LINKS Lib1 Lib2)
function(ortivex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  ortivex_version_source(${name} 2 versionSource)
  add_library(${name} SHARED ${ARG_SOURCES} ${versionSource})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  ortivex_defaults(${name})
endfunction()

# Test code is built for a quick build, not for speed: its heavy work runs in the libraries, which keep
# the build type's optimisation, while GoogleTest's macros cost about three times the compile time at
# -O1 and above (more with the sanitizers).
# Under the sanitizers, test code leaves out the null, alignment and dynamic-type checks, which instrument
# every member access and double the compile time of a test source; a null access in a test still stops
# it (AddressSanitizer reports the fault), and the libraries keep every check. Test code has no line
# tables there either, a sixth of its compile time: a report names a test's frames by their functions
# and the libraries' by their lines, and a failing assertion names its own source and line.
function(ortivex_test_code target)
  ortivex_defaults(${target})
  target_compile_options(${target} PRIVATE -Og)
  if(ORTIVEX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr,alignment,null -g0)
  endif()
endfunction()

# Every source of a test binary parses GoogleTest's header, which costs more than many a test source's own
# code. The test binaries share one precompiled header of it, made once a build by OrtivexTestHeaders
# with the flags of test code (a precompiled header serves only a compile with the flags it was made
# with; -Winvalid-pch says when one is passed over). `ARGN` gives a binary a header of its own, with
# more headers its sources share (Qt's for the program's tests): Qt's code is position-independent
# (-fPIC), so a binary that includes Qt's headers cannot use the shared one.
set(ORTIVEX_TEST_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <functional> <memory> <string>
    <vector>)
function(ortivex_test_pch target)
  if(ARGN)
    target_precompile_headers(${target} PRIVATE ${ORTIVEX_TEST_HEADERS} ${ARGN})
  else()
    target_precompile_headers(${target} REUSE_FROM OrtivexTestHeaders)
  endif()
endfunction()

# A test binary's sources are compiled in batches of ORTIVEX_TEST_BATCH, one compilation a batch:
# GoogleTest's, the standard library's and Eigen's templates are instantiated, instrumented and compiled
# once a batch instead of once a source, which was most of the test build's time. A failing assertion
# still names its own source and line. `ARGN` names sources that keep a compilation of their own: their
# names of file scope clash with another source's of the binary.
set(ORTIVEX_TEST_BATCH 8)
function(ortivex_test_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORTIVEX_TEST_BATCH})
  if(ARGN)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The target whose precompiled header the test binaries share (ortivex_test_pch); made once, before them.
function(ortivex_test_headers)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/OrtivexTestHeaders.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiled only to make the test binaries' precompiled header.\n")
  add_library(OrtivexTestHeaders OBJECT ${source})
  target_link_libraries(OrtivexTestHeaders PRIVATE GTest::gtest)
  ortivex_test_code(OrtivexTestHeaders)
  target_precompile_headers(OrtivexTestHeaders PRIVATE ${ORTIVEX_TEST_HEADERS})
endfunction()

# ortivex_test_shards(Target SHARDS n [FILTER pattern] [ENVIRONMENT var=value...]): CTest entries
# <Target>.<i>of<n>, each running one GoogleTest shard of the binary. A process per test would spend most
# of the run starting processes under the sanitizers; a few shards per binary keep the cores busy. The
# timeout only guards against a hang, which would otherwise hold the run until CI gives up on it: the
# longest shard takes under three minutes on two loaded cores.
function(ortivex_test_shards target)
  cmake_parse_arguments(ARG "" "SHARDS;FILTER" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(test ${target}.${i}of${ARG_SHARDS})
    add_test(NAME ${test} COMMAND ${target} ${filter})
    set_tests_properties(${test} PROPERTIES TIMEOUT 1200 ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i};ORTIVEX_BUILD_DIR=${CMAKE_BINARY_DIR};${ARG_ENVIRONMENT}")
  endforeach()
endfunction()

# ortivex_tests(Name [QT] SOURCES ... LINKS ... [APART ...] [SHARDS n]): the one GoogleTest binary of a
# library, <Name>Tests, run by CTest in n shards (1 unless given). QT: its sources include Qt's headers,
# and it gets a precompiled header of its own (ortivex_test_pch). APART: sources compiled on their own,
# outside the batches (ortivex_test_batches).
function(ortivex_tests name)
  if(NOT ORTIVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "SHARDS" "SOURCES;LINKS;APART" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name}Tests ${ARG_SOURCES})
  target_link_libraries(${name}Tests PRIVATE ${name} ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  ortivex_test_code(${name}Tests)
  if(ARG_QT)
    ortivex_test_pch(${name}Tests <QImage>)
  else()
    ortivex_test_pch(${name}Tests)
  endif()
  ortivex_test_batches(${name}Tests ${ARG_APART})
  target_compile_definitions(${name}Tests PRIVATE
                             ORTIVEX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  ortivex_test_shards(${name}Tests SHARDS "${ARG_SHARDS}")
endfunction()

# A benchmark or a check program is run only from a build without the sanitizers. The test build compiles
# it all the same, so that it does not rot, as cheaply as it can be compiled: neither instrumented nor
# optimised nor with debugging information.
function(ortivex_bench_code target)
  if(ORTIVEX_SANITIZE)
    ortivex_defaults(${target} UNINSTRUMENTED)
    target_compile_options(${target} PRIVATE -O0 -g0)
  else()
    ortivex_defaults(${target})
  endif()
endfunction()

# ortivex_benchmark(Name SOURCES ... LINKS ...): <Name>Bench, built with everything, never run by CTest.
function(ortivex_benchmark name)
  if(NOT ORTIVEX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name}Bench ${ARG_SOURCES})
  target_link_libraries(${name}Bench PRIVATE ${name} ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  ortivex_bench_code(${name}Bench)
endfunction()

# ortivex_check(Lib Name SOURCES ... LINKS ...): a program that runs the full sweep of cases a test
# samples and prints its table; built with the benchmarks, never run by CTest.
function(ortivex_check lib name)
  if(NOT ORTIVEX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${lib} ${ARG_LINKS})
  ortivex_bench_code(${name})
endfunction()

# ortivex_fuzz(Lib Reader SOURCES ... LINKS ...): the fuzz target of one reader of outside bytes.
# Its sources define `int OrtivexFuzz::<Reader>(const uint8_t* data, size_t size)`. The fuzz build makes
# <Reader>Fuzz, a libFuzzer program; the test build compiles the same entry into <Lib>Tests with a test
# FuzzCorpus.<Reader> that replays every file under corpus/<Reader>/ (seeds and crashers/).
function(ortivex_fuzz lib reader)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  set(declaration "#include <cstddef>\n#include <cstdint>\n\nnamespace OrtivexFuzz {\nint ${reader}(const uint8_t* data, size_t size);\n}\n")
  if(ORTIVEX_FUZZ)
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${reader}FuzzEntry.cpp)
    string(CONCAT text "${declaration}"
           "\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {\n"
           "  return OrtivexFuzz::${reader}(data, size);\n}\n")
    file(CONFIGURE OUTPUT ${entry} CONTENT "${text}")
    add_executable(${reader}Fuzz ${ARG_SOURCES} ${entry})
    target_link_libraries(${reader}Fuzz PRIVATE ${lib} ${ARG_LINKS})
    ortivex_defaults(${reader}Fuzz)
    target_link_options(${reader}Fuzz PRIVATE -fsanitize=fuzzer)
  elseif(TARGET ${lib}Tests)
    set(replay ${CMAKE_CURRENT_BINARY_DIR}/${reader}FuzzReplay.cpp)
    string(CONCAT text "#include \"Fundal/testing/FuzzReplay.h\"\n\n#include <gtest/gtest.h>\n\n${declaration}"
           "\nTEST(FuzzCorpus, ${reader}) {\n"
           "  Fundal::Testing::ReplayCorpus(\"${CMAKE_CURRENT_SOURCE_DIR}/corpus/${reader}\", &OrtivexFuzz::${reader});\n}\n")
    file(CONFIGURE OUTPUT ${replay} CONTENT "${text}")
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(${lib}Tests PRIVATE ${ARG_SOURCES} ${replay})
    # The fuzz entry is library code, not test code: GoogleTest's names (its namespace `testing`) stay
    # out of it, as in the fuzz build.
    set_source_files_properties(${ARG_SOURCES} TARGET_DIRECTORY ${lib}Tests PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                                SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(${lib}Tests PRIVATE FundalTesting ${ARG_LINKS})
  endif()
endfunction()

# ortivex_comparison(Lib Work SOURCES ... LINKS ...): a program that runs one work of the library and
# the same work done by a peer on one input and prints medians and the ratio ours/peer. Built with the
# benchmarks, never with the sanitizers (peers are not built with them), never run by CTest; the only
# kind of target that may link a peer.
function(ortivex_comparison lib work)
  if(NOT ORTIVEX_BENCHMARKS OR ORTIVEX_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${work} ${ARG_SOURCES})
  target_link_libraries(${work} PRIVATE ${lib} ${ARG_LINKS})
  ortivex_defaults(${work})
endfunction()
