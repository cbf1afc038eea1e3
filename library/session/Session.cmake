# The request builder and its transport and trace, the connection, the
# global object, the company root with its preferences, the notices and
# the library's record file.
target_sources(Quadrel60TSY5 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Company.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QBConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuadrelGlobals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Transport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xmlBldr.cpp)

quadrel_test(library_session_builder_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xmlBldr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Transport_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordFile_test.cpp
  LIBS Quadrel60TSY5 quadrel_platform)

quadrel_test(library_session_connection_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QBConnection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Company_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Preferences_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QuadrelGlobals_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notices_test.cpp
  LIBS Quadrel60TSY5 quadrel_platform)

# End to end against the sandbox host (the target is defined later in the
# tree; links resolve when the build is generated).
quadrel_test(library_session_sandbox_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sandbox_test.cpp
  LIBS Quadrel60TSY5 qbsandbox)
