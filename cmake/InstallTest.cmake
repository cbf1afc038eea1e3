# The install test (CTest "install"), run as a script:
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#         -DCXX_FLAGS=... -DLIBDIR=... -P InstallTest.cmake
#
# Installs the build into WORK_DIR/prefix and checks the layout; asks the
# installed qbsandbox for the host record (from the installed sample
# company); builds the sample client (samples/client) against the installed
# CMake package, installs it beside the programs and runs it (it must find
# the sample company where the sandbox host looks and list the company's
# classes); then compiles every installed header and links the client once
# more with the flags of the pkg-config files.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "install test: `${command}` failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# --- install and layout --------------------------------------------------------------------
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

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
    share/applications/tessaly-exporter.desktop
    share/icons/hicolor/scalable/apps/tessaly-exporter.svg)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "install test: ${file} was not installed")
  endif()
endforeach()
file(GLOB_RECURSE test_headers RELATIVE ${prefix}/include ${prefix}/include/*_test* ${prefix}/include/*Test*
     ${prefix}/include/*/testing/*)
if(test_headers)
  message(FATAL_ERROR "install test: test files were installed: ${test_headers}")
endif()

# --- the installed sandbox tool answers from the installed sample company --------------------
file(WRITE ${WORK_DIR}/host-query.xml "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq \
onError=\"stopOnError\"><HostQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>")
run(${CMAKE_COMMAND} -E env --unset=QBSANDBOX_COMPANY HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/config
    ${prefix}/bin/qbsandbox ${WORK_DIR}/host-query.xml)
if(NOT run_output MATCHES "<ProductName>QuickBooks Pro 2014</ProductName>")
  message(FATAL_ERROR "install test: the installed qbsandbox answered:\n${run_output}")
endif()

# --- the installed exporter starts: it finds its column-type file -------------------------------
# (Without it the program shows "Could not find the field length file" and
# ends with 5, kExitNoStart.)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QBSANDBOX_COMPANY --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/config QT_QPA_PLATFORM=offscreen
                        ${prefix}/bin/tessaly-exporter /AUTORUN /FILENAME=${WORK_DIR}/export.csv
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(status EQUAL 5 OR "${out}${err}" MATCHES "fields\\.tsy" OR NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "install test: the installed tessaly-exporter did not start (${status}):\n${out}\n${err}")
endif()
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

run(${CMAKE_COMMAND} -E env --unset=QBSANDBOX_COMPANY HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/config
    ${prefix}/bin/quadrel-list-classes)
file(STRINGS ${prefix}/share/qbsandbox/samples/sample-company.xml class_records REGEX "<ClassRet>")
list(LENGTH class_records classes)
if(NOT run_output MATCHES "company: ${prefix}/share/qbsandbox/samples/sample-company.xml\n"
   OR NOT run_output MATCHES "classes: ${classes}\n")
  message(FATAL_ERROR "install test: the client, with ${classes} classes in the sample company, printed:\n${run_output}")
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
    -Wl,-rpath,${prefix}/${LIBDIR} -o ${WORK_DIR}/quadrel-list-classes-pc)
