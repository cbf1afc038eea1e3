# The install test (CTest "install"), run as a script:
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#         -DCXX_FLAGS=... -DLIBDIR=... -DQBXML_DIR=... -P InstallTest.cmake
#
# Installs the build, stripped, into a prefix outside the tree and the build
# folder and checks the layout, the qbXML definitions copied from QBXML_DIR
# among it, that the headers hold the public API only (no internal header,
# no library-internal members), and that no installed file names the tree
# or the build folder (strings; not in an instrumented build, whose
# sanitizers keep source names); asks the installed qbsandbox
# for the host record (from the installed sample company) and, with no
# environment pointing it at the definitions, has it refuse requests
# QuickBooks refuses, from the definitions installed beside it; runs the
# installed exporter with /LOG_ERROR (the trace beside it, or in the data
# folder when it cannot stand there, and where said on standard error);
# builds the sample client (samples/client) against the installed
# CMake package, installs it beside the programs and runs it (it must find
# the sample company where the sandbox host looks and list the company's
# classes); then compiles every installed header and links the client once
# more with the flags of the pkg-config files, and runs that one from a
# folder of its own, where it must find the sample company and the
# definitions beside the installed library.
cmake_minimum_required(VERSION 3.25)

# Outside the tree: a program there finds nothing of the build tree's own
# data (cmake/Install.cmake links it beside the build's programs).
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(outside "$ENV{TMPDIR}")
else()
  set(outside /tmp)
endif()
string(MD5 _key "${WORK_DIR}")
set(outside ${outside}/quadrel-install-test-${_key})
set(prefix ${outside}/prefix)
file(REMOVE_RECURSE ${WORK_DIR} ${outside})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${outside}/elsewhere)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "install test: `${command}` failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
  set(run_error "${err}" PARENT_SCOPE)
endfunction()

# The installed programs run as a user's would: a home of their own, the
# company open in QuickBooks being the installed sample, and nothing in the
# environment saying where the qbXML definitions are.
set(user_environment ${CMAKE_COMMAND} -E env --unset=QBSANDBOX_COMPANY --unset=QBSANDBOX_QBXML_DIR
                     HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/config)
set(unchecked_warning "requests are not checked against the qbXML definitions")

# Runs the installed qbsandbox on the request file `name` of WORK_DIR with
# the options that follow; sets tool_status, tool_output and tool_error.
function(run_qbsandbox name)
  execute_process(COMMAND ${user_environment} ${prefix}/bin/qbsandbox ${ARGN} ${WORK_DIR}/${name}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(tool_status "${status}" PARENT_SCOPE)
  set(tool_output "${out}" PARENT_SCOPE)
  set(tool_error "${err}" PARENT_SCOPE)
endfunction()

# --- install and layout --------------------------------------------------------------------
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip)

file(GLOB libraries RELATIVE ${prefix}/${LIBDIR} ${prefix}/${LIBDIR}/libQuadrel60TSY5.so*)
list(SORT libraries)
if(NOT libraries STREQUAL "libQuadrel60TSY5.so;libQuadrel60TSY5.so.6;libQuadrel60TSY5.so.6.2.3")
  message(FATAL_ERROR "install test: the library and its version links are ${libraries}")
endif()
foreach(link libQuadrel60TSY5.so libQuadrel60TSY5.so.6)
  if(NOT IS_SYMLINK ${prefix}/${LIBDIR}/${link})
    message(FATAL_ERROR "install test: ${link} is not a link")
  endif()
endforeach()
foreach(file
    ${LIBDIR}/libqbsandbox.a
    ${LIBDIR}/libquadrel_platform.a
    ${LIBDIR}/cmake/Quadrel60TSY5/Quadrel60TSY5Config.cmake
    ${LIBDIR}/cmake/Quadrel60TSY5/Quadrel60TSY5ConfigVersion.cmake
    ${LIBDIR}/pkgconfig/Quadrel60TSY5.pc
    ${LIBDIR}/pkgconfig/Quadrel60TSY5-sandbox.pc
    include/quadrel/library/session/QBConnection.h
    include/quadrel/library/session/CompanyCollections.def
    include/quadrel/platform/xml/XmlDocument.h
    include/quadrel/sandbox/SandboxProcessor.h
    bin/tessaly-exporter
    bin/qbsandbox
    bin/qbsandbox-gen
    share/tessaly-exporter/fields.tsy
    share/qbsandbox/samples/sample-company.xml
    share/qbsandbox/qbxml/qbxmlops130.xml
    share/applications/tessaly-exporter.desktop
    share/icons/hicolor/scalable/apps/tessaly-exporter.svg
    lib/systemd/user/quadrel-webconnector.service
    share/doc/libquadrel60tsy5-6/copyright
    share/doc/libquadrel60tsy5-dev/changelog.gz
    share/doc/tessaly-exporter/copyright
    share/doc/quadrel-webconnector/copyright
    share/doc/quadrel-sandbox-data/copyright
    share/doc/quadrel-qbxml-data/copyright)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "install test: ${file} was not installed")
  endif()
endforeach()
file(GLOB expected_ops RELATIVE ${QBXML_DIR} ${QBXML_DIR}/qbxmlops*.xml)
file(GLOB installed_ops RELATIVE ${prefix}/share/qbsandbox/qbxml ${prefix}/share/qbsandbox/qbxml/*)
list(SORT expected_ops)
list(SORT installed_ops)
if(NOT installed_ops STREQUAL expected_ops)
  message(FATAL_ERROR "install test: share/qbsandbox/qbxml holds \"${installed_ops}\", "
                      "not the ops files of ${QBXML_DIR} (\"${expected_ops}\")")
endif()
file(GLOB_RECURSE test_headers RELATIVE ${prefix}/include ${prefix}/include/*_test* ${prefix}/include/*Test*
     ${prefix}/include/*/testing/*)
if(test_headers)
  message(FATAL_ERROR "install test: test files were installed: ${test_headers}")
endif()
# The headers hold the public API only: no header of the library's internal
# members (the *Access.h headers) is installed, and no installed one keeps
# a section of them.
file(GLOB_RECURSE installed_headers RELATIVE ${prefix}/include ${prefix}/include/*.h)
foreach(header IN LISTS installed_headers)
  if(header MATCHES "Access\\.h$")
    message(FATAL_ERROR "install test: the internal header ${header} was installed")
  endif()
  file(STRINGS ${prefix}/include/${header} internal REGEX "[Ll]ibrary-internal")
  if(internal)
    message(FATAL_ERROR "install test: ${header} keeps library-internal members: ${internal}")
  endif()
endforeach()

# --- no installed file names the build machine's tree -----------------------------------------
find_program(STRINGS strings REQUIRED)
if(CXX_FLAGS STREQUAL "")
  file(GLOB_RECURSE installed_files LIST_DIRECTORIES false ${prefix}/*)
  set(naming "")
  foreach(file IN LISTS installed_files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    execute_process(COMMAND ${STRINGS} -a ${file} OUTPUT_VARIABLE text ERROR_QUIET)
    string(FIND "${text}" "${SOURCE_DIR}" in_tree)
    string(FIND "${text}" "${BUILD_DIR}" in_build)
    if(NOT in_tree EQUAL -1 OR NOT in_build EQUAL -1)
      list(APPEND naming ${file})
    endif()
  endforeach()
  if(naming)
    message(FATAL_ERROR "install test: installed files name ${SOURCE_DIR} or ${BUILD_DIR}: ${naming}")
  endif()
endif()

# --- the installed sandbox tool answers from the installed sample company --------------------
set(envelope "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">")
file(WRITE ${WORK_DIR}/host-query.xml "${envelope}<HostQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>")
run_qbsandbox(host-query.xml)
if(NOT tool_status EQUAL 0 OR NOT tool_output MATCHES "<ProductName>QuickBooks Pro 2014</ProductName>"
   OR tool_error MATCHES "${unchecked_warning}")
  message(FATAL_ERROR "install test: the installed qbsandbox answered (${tool_status}):\n${tool_output}\n${tool_error}")
endif()

# --- it checks requests against the definitions installed beside it --------------------------
# QuickBooks' parser refuses a list type it does not have ("TaxCode": the
# list is "SalesTaxCode") and a bill whose date comes before its vendor.
file(WRITE ${WORK_DIR}/unknown-list-type.xml "${envelope}<ListDelRq requestID=\"1\"><ListDelType>TaxCode</ListDelType>\
<ListID>80000001-1234567890</ListID></ListDelRq></QBXMLMsgsRq></QBXML>")
file(WRITE ${WORK_DIR}/bill-out-of-order.xml "${envelope}<BillAddRq requestID=\"1\"><BillAdd>\
<TxnDate>2024-03-01</TxnDate><VendorRef><FullName>Any Vendor</FullName></VendorRef>\
<ExpenseLineAdd><AccountRef><FullName>Utilities</FullName></AccountRef><Amount>10.00</Amount></ExpenseLineAdd>\
</BillAdd></BillAddRq></QBXMLMsgsRq></QBXML>")
foreach(request unknown-list-type.xml bill-out-of-order.xml)
  run_qbsandbox(${request})
  if(tool_status EQUAL 0 OR NOT tool_error MATCHES "0x80040400" OR tool_error MATCHES "${unchecked_warning}")
    message(FATAL_ERROR "install test: the installed qbsandbox did not refuse ${request} (${tool_status}):\n"
                        "${tool_output}\n${tool_error}")
  endif()
endforeach()

# The installed folder comes first: emptied, the program says it checks
# nothing (naming that folder) rather than reading the build's, and with
# --strict it answers nothing.
set(installed_definitions ${prefix}/share/qbsandbox/qbxml)
file(RENAME ${installed_definitions} ${WORK_DIR}/qbxml-aside)
file(MAKE_DIRECTORY ${installed_definitions})
run_qbsandbox(host-query.xml)
set(emptied_status "${tool_status}")
set(emptied_error "${tool_error}")
run_qbsandbox(host-query.xml --strict)
file(REMOVE_RECURSE ${installed_definitions})
file(RENAME ${WORK_DIR}/qbxml-aside ${installed_definitions})
string(FIND "${emptied_error}" "${unchecked_warning}: the folder \"${installed_definitions}\"" named)
if(NOT emptied_status EQUAL 0 OR named EQUAL -1)
  message(FATAL_ERROR "install test: with share/qbsandbox/qbxml emptied the installed qbsandbox said "
                      "(${emptied_status}):\n${emptied_error}")
endif()
if(tool_status EQUAL 0 OR NOT tool_output STREQUAL "")
  message(FATAL_ERROR "install test: with share/qbsandbox/qbxml emptied, qbsandbox --strict answered "
                      "(${tool_status}):\n${tool_output}\n${tool_error}")
endif()

# --- the installed exporter starts: it finds its column-type file -------------------------------
# (Without it the program shows "Could not find the field length file" and
# ends with 5, kExitNoStart.)
execute_process(COMMAND ${user_environment} --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
                        ${prefix}/bin/tessaly-exporter /AUTORUN /FILENAME=${WORK_DIR}/export.csv
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(status EQUAL 5 OR "${out}${err}" MATCHES "fields\\.tsy" OR NOT status MATCHES "^[0-9]+$"
   OR err MATCHES "${unchecked_warning}")
  message(FATAL_ERROR "install test: the installed tessaly-exporter did not start (${status}):\n${out}\n${err}")
endif()
# --- with /LOG_ERROR the installed exporter traces, and says where ------------------------------
# Beside the executable while its folder takes the file; where it cannot
# (here: a folder stands in the file's place), in the program's data folder.
function(run_traced expected)
  execute_process(COMMAND ${user_environment} --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=XDG_DATA_HOME
                          ${prefix}/bin/tessaly-exporter /AUTORUN /LOG_ERROR /TXN=Invoice /EXPORTFORMAT=CSV
                          /NOEXCEL /FILENAME=${WORK_DIR}/traced.csv
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  string(FIND "${err}" "The request trace (/LOG_ERROR) is written to ${expected}\n" said)
  if(NOT status EQUAL 0 OR said EQUAL -1 OR IS_DIRECTORY "${expected}" OR NOT EXISTS "${expected}")
    message(FATAL_ERROR "install test: tessaly-exporter /LOG_ERROR (${status}) did not trace in ${expected}:\n${err}")
  endif()
  file(READ "${expected}" traced)
  string(FIND "${traced}" "<QuadrelLog " header)
  string(FIND "${traced}" "<InvoiceQueryRq" query)
  if(NOT header EQUAL 0 OR query EQUAL -1)
    message(FATAL_ERROR "install test: the trace ${expected} holds:\n${traced}")
  endif()
endfunction()
run_traced(${prefix}/bin/debuglog.txt)
file(REMOVE ${prefix}/bin/debuglog.txt)
file(MAKE_DIRECTORY ${prefix}/bin/debuglog.txt)
run_traced("${WORK_DIR}/home/.local/share/01 Tessaly Exporter 5.0/debuglog.txt")
file(REMOVE_RECURSE ${prefix}/bin/debuglog.txt)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  run(${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/tessaly-exporter.desktop)
endif()

# --- the client through the CMake package ---------------------------------------------------
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/quadrel ${prefix}/include/quadrel/*.h)
list(SORT headers)
set(all_headers "// Every installed header, included by the install test.\n")
foreach(header IN LISTS headers)
  string(APPEND all_headers "#include \"${header}\"\n")
endforeach()
file(WRITE ${WORK_DIR}/all-headers.cpp "${all_headers}")

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/samples/client -B ${WORK_DIR}/client -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/client --prefix ${prefix})

run(${user_environment} ${prefix}/bin/quadrel-list-classes)
file(STRINGS ${prefix}/share/qbsandbox/samples/sample-company.xml class_records REGEX "<ClassRet>")
list(LENGTH class_records classes)
if(NOT run_output MATCHES "company: ${prefix}/share/qbsandbox/samples/sample-company.xml\n"
   OR NOT run_output MATCHES "classes: ${classes}\n" OR run_error MATCHES "${unchecked_warning}")
  message(FATAL_ERROR "install test: the client, with ${classes} classes in the sample company, printed:\n"
                      "${run_output}\n${run_error}")
endif()
message(STATUS "install test: the client listed\n${run_output}")

# --- the headers and the client through pkg-config -------------------------------------------
# Every installed header compiles with the flags pkg-config gives, its
# includes resolving in the installed tree.
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs Quadrel60TSY5-sandbox)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
run(${CXX_COMPILER} -std=c++20 ${extra} -fsyntax-only ${flags} ${WORK_DIR}/all-headers.cpp)
run(${CXX_COMPILER} -std=c++20 ${extra} ${SOURCE_DIR}/samples/client/main.cpp ${flags}
    -Wl,-rpath,${prefix}/${LIBDIR} -o ${outside}/elsewhere/quadrel-list-classes-pc)

# Standing in a folder of its own, the client finds the sample company and
# the definitions beside the installed library it loaded.
execute_process(COMMAND ${user_environment} ${outside}/elsewhere/quadrel-list-classes-pc
                WORKING_DIRECTORY ${outside}/elsewhere
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "company: ${prefix}/share/qbsandbox/samples/sample-company.xml\n"
   OR err MATCHES "${unchecked_warning}")
  message(FATAL_ERROR "install test: the client linked through pkg-config, run from ${outside}/elsewhere, said "
                      "(${status}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${outside})
