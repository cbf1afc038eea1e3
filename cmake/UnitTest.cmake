# The unit test (CTest "webconnector_unit"), run as a script:
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DBINDIR=... -DEXPOSURE_BOUND=... -P UnitTest.cmake
#
# Installs the component webconnector of the build (the program and its
# unit) into WORK_DIR/prefix: the unit must stand in lib/systemd/user/ and
# start the program of that prefix's BINDIR with `serve`. With the program
# standing there, `systemd-analyze verify` must read it as a user unit without a word: it
# runs offline, against a runtime folder of its own, so no user manager is
# needed; and systemd-analyze security must rate its sandboxing at
# EXPOSURE_BOUND or lower.
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK_DIR}/prefix)
set(unit ${prefix}/lib/systemd/user/quadrel-webconnector.service)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/home ${prefix}/${BINDIR})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component webconnector
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT EXISTS ${unit})
  message(FATAL_ERROR "unit test: installing the unit failed (${status}), or it is not at ${unit}:\n${out}\n${err}")
endif()

file(STRINGS ${unit} starts REGEX "^ExecStart=")
if(NOT starts STREQUAL "ExecStart=${prefix}/${BINDIR}/quadrel-webconnector serve")
  message(FATAL_ERROR "unit test: the installed unit starts \"${starts}\", not the installed program's serve")
endif()

find_program(SYSTEMD_ANALYZE systemd-analyze)
if(NOT SYSTEMD_ANALYZE)
  message(FATAL_ERROR "unit test: systemd-analyze is missing (Debian package systemd; scripts/setup installs it)")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/.config
                        XDG_RUNTIME_DIR=${WORK_DIR}/runtime
                        ${SYSTEMD_ANALYZE} --user verify --man=no --generators=no ${unit}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "unit test: systemd-analyze verify --user (${status}) on ${unit}:\n${out}${err}")
endif()
# The sandboxing holds: systemd's own rating of it, read offline so that no
# user manager is needed, stays within the bound.
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK_DIR}/home XDG_CONFIG_HOME=${WORK_DIR}/home/.config
                        XDG_RUNTIME_DIR=${WORK_DIR}/runtime
                        ${SYSTEMD_ANALYZE} --user security --offline=true --man=no ${unit}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
string(REGEX MATCH "Overall exposure level for [^:]*: ([0-9.]+)" _overall "${out}")
if(NOT _overall)
  message(FATAL_ERROR "unit test: systemd-analyze security gave no exposure level for ${unit}:\n${out}${err}")
endif()
if(CMAKE_MATCH_1 GREATER EXPOSURE_BOUND)
  message(FATAL_ERROR "unit test: ${unit} rates ${CMAKE_MATCH_1} in systemd-analyze security, over its bound of "
                      "${EXPOSURE_BOUND}:\n${out}")
endif()
message(STATUS "unit test: ${unit} verified, exposure ${CMAKE_MATCH_1}")
