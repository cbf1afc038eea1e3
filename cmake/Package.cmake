# The Debian package `quadrel` (scripts/package): CPack's DEB generator over
# this build's whole install (cmake/Install.cmake), staged under /usr, the
# programs and the library stripped, with the copyright and the changelog
# where Debian policy wants them (packaging/) and the dependencies that
# dpkg-shlibdeps finds for the programs and the library.
set(QUADREL_PACKAGE_NAME quadrel)
set(QUADREL_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUADREL_PACKAGE_NAME})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${QUADREL_PACKAGE_DOC_DIR})
# The changelog of a package whose version has no Debian revision is
# changelog.gz, at gzip's best, without the name and time of the file (-n)
# so that the same changelog packs to the same bytes; made for each prefix
# installed to, as the unit is (cmake/Install.cmake).
install(CODE "
  string(MD5 _prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(_changelog_gz \"${PROJECT_BINARY_DIR}/install-made/\${_prefix_key}/changelog.gz\")
  file(MAKE_DIRECTORY \"${PROJECT_BINARY_DIR}/install-made/\${_prefix_key}\")
  execute_process(COMMAND gzip -9 -n -c \"${PROJECT_SOURCE_DIR}/packaging/changelog\"
                  OUTPUT_FILE \"\${_changelog_gz}\" RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR \"gzip could not compress ${PROJECT_SOURCE_DIR}/packaging/changelog\")
  endif()
  file(INSTALL \"\${_changelog_gz}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${QUADREL_PACKAGE_DOC_DIR}\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")

# The maintainer is the one who signed the changelog's latest entry.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _signature REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- ([^<]+<[^>]+>).*$" "\\1" QUADREL_PACKAGE_MAINTAINER "${_signature}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUADREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quadrel developers")
set(CPACK_PACKAGE_CONTACT "${QUADREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "QuickBooks object library, QuickBooks stand-in and Tessaly Exporter")
set(CPACK_PACKAGE_DESCRIPTION
"Quadrel60TSY5 models a QuickBooks desktop company's lists and transactions
as C++ classes that turn queries, adds, modifies, deletes and voids into
qbXML requests and read the answers into objects; this package holds the
shared library, its headers, its CMake package and pkg-config files.

The Tessaly Exporter (tessaly-exporter) retrieves records through it into a
grid and writes them to comma-separated, tab-separated, Excel or bank deposit
files, in its window or unattended. QuickBooks on Windows is reached through
Intuit's QuickBooks Web Connector, whose calls quadrel-webconnector answers,
all the time as the systemd user service quadrel-webconnector.service; the
sandbox host (qbsandbox, qbsandbox-gen) stands in for QuickBooks with a
sample company.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr under DESTDIR, so that what is
# written at install time (the unit's ExecStart) names /usr, not the staging
# folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUADREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's shlibs entry, and the ldconfig trigger that a package with a
# shared library in /usr/lib has (CPack's maintainer scripts call ldconfig
# too).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)

include(CPack)
