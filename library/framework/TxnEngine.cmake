# The transaction engine: the line event relay, the transaction object and
# transaction collection templates.
target_sources(Quadrel60TSY5 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TxnEventSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TxnObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TxnCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TxnCommit.cpp)

quadrel_test(library_framework_txnengine_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../session/SessionTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TxnEngine_test.cpp
  LIBS Quadrel60TSY5 quadrel_platform qbsandbox)
