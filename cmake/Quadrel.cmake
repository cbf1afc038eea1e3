# Build helpers shared by every folder of the tree.

# The instrumented builds instrument every target of the tree, so that a
# fault is caught wherever it lies; errors stop the program at once.
if(QUADREL_SANITIZE OR QUADREL_FUZZ)
  set(_quadrel_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_quadrel_sanitizers})
  add_link_options(-fsanitize=address,undefined)
  if(QUADREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "QUADREL_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

if(QUADREL_SANITIZE_THREAD)
  if(QUADREL_SANITIZE OR QUADREL_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer: build it in a folder of its own")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Our own code builds with every warning on; with QUADREL_WERROR (scripts/test
# and CI) a warning stops the build.
#
# GCC 12 at -O3 (Release) reports -Wrestrict for the plain string idiom
# `"text" + std::string(...)`: the prepend it inlines is shown as a copy of
# 2^63 bytes at a negative offset (GCC bug 105329, a false positive). The
# idiom is everywhere in the tree, so that one warning is off for GCC 12
# Release builds only; -O2 builds (RelWithDebInfo) and other compilers keep
# it.
function(quadrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Clang checks the rules of the threads written beside the state they
  # guard (webconnector/ThreadSafety.h): the mutexes held and not held
  # (negative capabilities) and the order two of them nest in (beta). A
  # member that hides a virtual one of its base under the same name is an
  # error in every Clang build: one name, one meaning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wthread-safety -Wthread-safety-negative -Wthread-safety-beta
                                             -Werror=overloaded-virtual)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(QUADREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Reference data beside the tree (never copied into it): Intuit's qbXML
# definitions the sandbox checks every request against, and real traffic of
# QuickBooks clients that the tests replay. The definitions folder is
# compiled into the sandbox host as its default (every program hosting it
# checks requests without further setup) and `cmake --install` copies its
# ops files into share/qbsandbox/qbxml (cmake/Install.cmake).
get_filename_component(_quadrel_shared "${PROJECT_SOURCE_DIR}/../shared" ABSOLUTE)
set(QBSANDBOX_QBXML_DIR "${_quadrel_shared}/qbxml" CACHE PATH
    "Folder of Intuit's qbxmlopsNN.xml files the sandbox checks every request against")
set(QUADREL_REALDATA_DIR "${_quadrel_shared}/realdata" CACHE PATH
    "Folder of real qbXML requests and responses the tests replay")
set(QUADREL_WEBCONNECTOR_DIR "${_quadrel_shared}/webconnector" CACHE PATH
    "Folder of the QuickBooks Web Connector's WSDL the service's tests check its answers against")
file(GLOB _quadrel_ops "${QBSANDBOX_QBXML_DIR}/qbxmlops*.xml")
if(NOT _quadrel_ops)
  message(WARNING "QBSANDBOX_QBXML_DIR (${QBSANDBOX_QBXML_DIR}) holds no qbxmlopsNN.xml files: the sandbox "
                  "host of this build checks requests for well-formedness only, and says so when it runs")
endif()
# The record parsers of the library call into shared libraries (pugixml's
# node accessors, the C++ runtime) hundreds of times per record. With
# -fno-plt such a call goes through the symbol's GOT entry directly instead
# of a PLT stub; on a load of 100,000 invoices the records are read about an
# eighth faster. Symbols are then bound when the library is loaded.
function(quadrel_direct_calls target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_options(${target} PRIVATE -fno-plt)
  endif()
endfunction()

# The tests' own sources are compiled for a quick build, not for quick
# code: at -Og GCC spends a half to two thirds of the time it does at -O2
# on a test file (its assertions and fixtures are large straight-line
# functions that -O2 works hard on), while the code under test, in the
# libraries it links, keeps the build's own optimization. A Debug build
# keeps -O0.
set(QUADREL_TEST_OPTIMIZATION "-Og" CACHE STRING
    "Optimization of the tests' own sources in builds other than Debug (empty: the build's own)")

# Every test program's headers that all of them parse, GoogleTest's and
# GoogleMock's above all, can be compiled once for the whole tree and read
# by each test source (a tenth to a half of a test file's compile). Off in
# a plain build, so that a test source that leans on a header it does not
# include fails to compile there; scripts/test turns it on.
option(QUADREL_PRECOMPILE_TEST_HEADERS "Compile the headers every test includes once, for all tests" OFF)
set(_quadrel_test_headers <gtest/gtest.h> <gmock/gmock.h> <algorithm> <filesystem> <functional> <map>
    <memory> <optional> <string> <string_view> <variant> <vector>)

# The compile settings of the tests' own sources.
function(_quadrel_test_compile target)
  quadrel_warnings(${target})
  if(QUADREL_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${QUADREL_TEST_OPTIMIZATION}>)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QUADREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUADREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# The precompiled test headers are made with the tests' own settings by a
# program of no tests (GCC reads them only into a compile of the same
# settings), and only when a test needs them.
if(QUADREL_BUILD_TESTS AND QUADREL_PRECOMPILE_TEST_HEADERS)
  add_executable(quadrel_test_headers EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/TestHeaders.cpp)
  _quadrel_test_compile(quadrel_test_headers)
  target_precompile_headers(quadrel_test_headers PRIVATE ${_quadrel_test_headers})
endif()

# quadrel_test(NAME SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable; every case is registered with CTest and runs
# with the reference data folders above.
function(quadrel_test name)
  if(NOT QUADREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QUADREL_TEST_TARGETS ${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  _quadrel_test_compile(${name})
  # A test of Qt's is compiled as Qt asks (position-independent, not as a
  # program), so it cannot read the tests' shared headers; there are too few
  # of its sources for headers of its own to pay.
  if(QUADREL_PRECOMPILE_TEST_HEADERS AND NOT T_LIBS MATCHES "(^|;)Qt6::")
    target_precompile_headers(${name} REUSE_FROM quadrel_test_headers)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}." TEST_LIST ${name}_TESTS)
  # The environment is set once the tests are known (gtest_discover_tests
  # passes no list-valued property through).
  set(environment "QUADREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "QBSANDBOX_QBXML_DIR=${QBSANDBOX_QBXML_DIR}"
                  "QUADREL_REALDATA_DIR=${QUADREL_REALDATA_DIR}")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${script}"
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# quadrel_bench(NAME SOURCES a_bench.cpp ... LIBS lib ...)
function(quadrel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  quadrel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
