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

# A library made of every source below a folder. New files need no edit here.
function(pommelbox_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/Sources")
  pommelbox_warnings(${name})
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
# below it) is compiled into it. Tests are registered one by one so ctest -j
# spreads them over the cores.
function(pommelbox_test_folder name dir)
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Tests")
  target_link_libraries(${name} PRIVATE ${ARGN} PommelboxTestSupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    POMMELBOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    POMMELBOX_TEST_DIR="${dir}")
  pommelbox_warnings(${name})
  pommelbox_test_code(${name})
  # Every test file starts with the test framework's header: parse it once
  # for all test binaries.
  pommelbox_test_header()
  target_precompile_headers(${name} REUSE_FROM PommelboxTestHeader)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# One benchmark program per source file.
function(pommelbox_benchmark source)
  get_filename_component(name "${source}" NAME_WE)
  add_executable(${name} "${source}")
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Benchmarks")
  target_compile_definitions(${name} PRIVATE POMMELBOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  pommelbox_warnings(${name})
endfunction()
