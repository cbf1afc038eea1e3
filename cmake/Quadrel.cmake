# Build helpers shared by every folder of the tree.

# Our own code builds with every warning on; with QUADREL_WERROR (scripts/test
# and CI) a warning stops the build.
#
# GCC 12 at -O3 (Release) reports -Wrestrict for the plain string idiom
# `"text" + std::string(...)`: the prepend it inlines is shown as a copy of
# 2^63 bytes at a negative offset (GCC bug 105329, a false positive). The
# idiom is everywhere in the tree, so that one warning is off for GCC 12
# Release builds only; -O2 builds (RelWithDebInfo, the test build) and
# other compilers keep it.
function(quadrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Wno-restrict>)
  endif()
  if(QUADREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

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

# quadrel_test(NAME SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable; every case is registered with CTest.
function(quadrel_test name)
  if(NOT QUADREL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quadrel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUADREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUADREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "QUADREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# quadrel_bench(NAME SOURCES a_bench.cpp ... LIBS lib ...)
function(quadrel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  quadrel_warnings(${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
