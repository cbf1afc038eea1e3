# Build helpers shared by every folder of the tree.

# Our own code builds with every warning as an error.
function(quadrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
