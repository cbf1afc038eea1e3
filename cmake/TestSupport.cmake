# Test support: the compiled pieces of the testing/ folders, as libraries
# that only tests, benchmarks and fuzz targets link, and the check that no
# production target reaches one.

# quadrel_test_support(NAME [OBJECT] SOURCES testing/a.cpp ... LIBS lib ...)
# A test-only library of a testing/ folder. OBJECT: its objects go into
# every test that links it directly, as for support that sets up the test
# program at start (a home folder of its own); otherwise a static library.
# Its sources see the same reference-data definitions as the tests. Built
# only when something that links it is.
function(quadrel_test_support name)
  if(NOT QUADREL_BUILD_TESTS AND NOT QUADREL_BUILD_BENCH AND NOT QUADREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(S "OBJECT" "" "SOURCES;LIBS" ${ARGN})
  if(S_OBJECT)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${S_SOURCES})
  else()
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${S_SOURCES})
  endif()
  quadrel_warnings(${name})
  target_link_libraries(${name} PUBLIC ${S_LIBS})
  target_compile_definitions(${name} PRIVATE
    QUADREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUADREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY QUADREL_TEST_SUPPORT_TARGETS ${name})
endfunction()

# Every target defined in `dir` and the folders below it.
function(_quadrel_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _quadrel_targets_under(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The production targets are every target of the tree but the tests
# (quadrel_test), the test support (quadrel_test_support) and what is
# defined under bench/ and fuzz/. Fails the configuration, naming the
# chain, when one of them links a test-support library, directly or
# through the libraries it links.
function(quadrel_check_test_support)
  get_property(support GLOBAL PROPERTY QUADREL_TEST_SUPPORT_TARGETS)
  get_property(tests GLOBAL PROPERTY QUADREL_TEST_TARGETS)
  _quadrel_targets_under(${PROJECT_SOURCE_DIR} all)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
    if(type STREQUAL "UTILITY" OR target IN_LIST support OR target IN_LIST tests
       OR folder MATCHES "^(bench|fuzz)(/|$)")
      continue()
    endif()
    # Breadth first over what the target links, each library once.
    set(queue ${target})
    set(seen ${target})
    set(via_${target} ${target})
    while(queue)
      list(POP_FRONT queue current)
      set(links "")
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(values ${current} ${property})
        if(values)
          list(APPEND links ${values})
        endif()
      endforeach()
      foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT TARGET "${link}" OR link IN_LIST seen)
          continue()
        endif()
        set(via_${link} "${via_${current}} -> ${link}")
        if(link IN_LIST support)
          message(FATAL_ERROR "The production target ${target} links the test support library ${link} "
                              "(${via_${link}}): test support is for tests, benchmarks and fuzz targets only")
        endif()
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND queue ${link})
        endif()
        list(APPEND seen ${link})
      endforeach()
    endwhile()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quadrel_check_test_support)
