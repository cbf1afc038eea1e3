# The list engine: field tables and descriptors, the list object and list
# collection templates, and the commit protocol of master collections.
target_sources(Quadrel60TSY5 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListCommit.cpp)

quadrel_test(library_framework_listengine_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ListEngine_test.cpp
  LIBS Quadrel60TSY5)
