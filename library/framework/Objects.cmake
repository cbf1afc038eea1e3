# Framework interfaces, object state guards, list references and the list
# registry, the shared parsing and writing helpers.
target_sources(Quadrel60TSY5 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListRefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MarkDirty.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjLib.cpp)

quadrel_test(library_framework_objects_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../session/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListRefs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MarkDirty_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjLib_test.cpp
  LIBS Quadrel60TSY5 quadrel_platform)
