# Adds every child folder of the current folder that has a CMakeLists.txt,
# in name order, so a new subsystem folder joins the build by existing.
file(GLOB _quadrel_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
list(SORT _quadrel_children)
foreach(_child IN LISTS _quadrel_children)
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
    add_subdirectory(${_child})
  endif()
endforeach()
