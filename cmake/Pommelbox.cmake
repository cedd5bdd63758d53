# Warnings for our own code; third-party headers come in as SYSTEM includes.
function(pommelbox_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wno-missing-field-initializers)
  # g++ 12 takes std::string concatenations inlined at -O3 for overlapping
  # copies (its bug 105329): the release build would print a page of false
  # alarms.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(POMMELBOX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unity builds: the sources of a target are compiled a batch at a time, as
# one file each batch. Most of the time a file takes to compile goes into
# the headers it shares with its neighbours and into the templates they
# instantiate, which a batch parses and generates once; the build takes a
# third of the time. Names at namespace scope in a source file, anonymous
# namespace or not, are seen by the files after it in its batch, so two
# files of one target never give one name to two things (the build says so
# when they do). -DPOMMELBOX_UNITY=OFF compiles each file alone, as a check
# that every file includes what it uses. g++ takes the files of a batch
# for headers and would warn of each class that has a member or base of a
# type from an anonymous namespace; compiled alone, no such file draws the
# warning.
function(pommelbox_unity target batch)
  if(NOT POMMELBOX_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A library made of every source below a folder. New files need no edit here.
function(pommelbox_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/Sources")
  pommelbox_warnings(${name})
  pommelbox_unity(${name} ${POMMELBOX_UNITY_BATCH})
endfunction()

# Test code is built for a quick compile: most of a test file's build goes
# into generating and describing code for the test macros, which nobody
# debugs past a line number. Line tables only, at -O0: optimised, g++ 12
# reports strings built from the source folder's path as out-of-bounds
# copies, at some lengths of that path only (-Warray-bounds), which would
# make a clone's build depend on where it was cloned. The product code the
# tests run is optimised as its preset says.
# Under the sanitizers, test code is checked for memory errors only: the
# undefined-behaviour checks would find faults in the tests themselves, at a
# third of their compile time, while the product code they run keeps all of
# its checks.
# Test programs are also linked as fixed-position executables: ctest starts
# each program once per test, and a position-independent one first applies
# millions of relocations to its data (3.5 million in the sanitizer build
# of the UI tests).
function(pommelbox_test_code target)
  target_compile_options(${target} PRIVATE -O0 -g1)
  if(POMMELBOX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# The precompiled test-framework header every test binary reuses. Test code
# of every binary is compiled with the same options, so one header serves
# them all (g++ checks that it fits each compile: -Winvalid-pch under
# -Werror makes a mismatch a build error, not a slow build).
function(pommelbox_test_header)
  if(TARGET PommelboxTestHeader)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/PommelboxTestHeader.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Builds the shared precompiled header of the test binaries.\n")
  endif()
  add_library(PommelboxTestHeader OBJECT "${source}")
  target_link_libraries(PommelboxTestHeader PRIVATE GTest::gtest)
  pommelbox_warnings(PommelboxTestHeader)
  pommelbox_test_code(PommelboxTestHeader)
  target_precompile_headers(PommelboxTestHeader PRIVATE <gtest/gtest.h> <functional> <memory> <optional> <string> <vector>)
endfunction()

# One test binary per folder of Tests/: every *Tests.cpp in that folder (not
# below it) is compiled into it, and those of the folders named after
# JOINED, whose tests it runs as well.
#   pommelbox_test_folder(<name> <dir> <library>... [JOINED <dir>...])
function(pommelbox_test_folder name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "JOINED")
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(joined ${arg_JOINED})
    file(GLOB more CONFIGURE_DEPENDS "${joined}/*.cpp")
    list(APPEND sources ${more})
  endforeach()
  if(NOT sources)
    return()
  endif()
  # The app's texts are handed to L10n by a program's main; a test binary of
  # the app's library gets the build's own at its start.
  if("PommelboxUI" IN_LIST arg_UNPARSED_ARGUMENTS)
    list(APPEND sources "${CMAKE_SOURCE_DIR}/Tests/Support/UI/ShippedTexts.cpp")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Tests")
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} PommelboxTestSupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    POMMELBOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    POMMELBOX_TEST_DIR="${dir}")
  pommelbox_warnings(${name})
  pommelbox_test_code(${name})
  # Every test file starts with the test framework's header: parse it once
  # for all test binaries.
  pommelbox_test_header()
  target_precompile_headers(${name} REUSE_FROM PommelboxTestHeader)
  # A test folder is one batch: its files share their fixtures as well.
  pommelbox_unity(${name} 0)
  pommelbox_test_shards(${name} ${sources})
endfunction()

# ctest runs a test binary in shards of about eight tests, each shard one
# process: gtest deals the binary's tests out in turn
# (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX). ctest -j spreads the shards over
# the cores, and the start of a test process (its 72 shared libraries, and
# under the sanitizers their set-up and the leak check at its end) is paid
# once per shard rather than once per test. The output of a failed shard
# names each test that failed ("[  FAILED  ] Suite.Name"), or the one it
# was running when it crashed; to run one test, run the binary with
# --gtest_filter=Suite.Name.
function(pommelbox_test_shards name)
  set(tests 0)
  foreach(source ${ARGN})
    file(STRINGS "${source}" cases REGEX "^TEST(_F|_P)?\\(")
    list(LENGTH cases count)
    math(EXPR tests "${tests} + ${count}")
  endforeach()
  math(EXPR shards "(${tests} + 7) / 8")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}.${number}/${shards} COMMAND ${name})
    # A shard runs about eight tests, and a slow one may take minutes on a
    # loaded machine: the time-out catches a hang, not a busy machine.
    set_tests_properties(${name}.${number}/${shards} PROPERTIES TIMEOUT 1200
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# One benchmark program per source file.
function(pommelbox_benchmark source)
  get_filename_component(name "${source}" NAME_WE)
  add_executable(${name} "${source}")
  # As a test binary of the app's library, it reads the build's texts.
  if("PommelboxUI" IN_LIST ARGN)
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Tests/Support/UI/ShippedTexts.cpp")
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Benchmarks")
  target_compile_definitions(${name} PRIVATE POMMELBOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  pommelbox_warnings(${name})
endfunction()
