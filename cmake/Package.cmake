# The Debian packages (scripts/package): CPack's DEB generator, one package
# for each install component (cmake/Install.cmake), staged under /usr, the
# programs and the library stripped, each with its copyright, changelog and
# man pages where Debian policy wants them, and the dependencies that
# dpkg-shlibdeps finds.
#
#   libquadrel60tsy5-6     component library: the shared library (its shlibs)
#   libquadrel60tsy5-dev   component dev: headers, the .so link, the static
#                          platform, sandbox host and Web Connector libraries,
#                          the CMake package, the .pc files
#   tessaly-exporter       component exporter: the exporter, qbsandbox,
#                          qbsandbox-gen, fields.tsy, desktop entry and icon
#   quadrel-webconnector   component webconnector: the program and its user unit
#   quadrel-sandbox-data   component sample: the sandbox host's sample
#                          company, which the exporter and every client of
#                          the sandbox host open by default (all
#                          architectures)
#   quadrel-qbxml-data     component qbxml: Intuit's definitions (all
#                          architectures), only when the build was
#                          configured with them
#
# The library package is named after the library's soname
# (libQuadrel60TSY5.so.6), as Debian policy names shared library packages.
# Each is followed by its Multi-Arch field ("-": none), which scripts/package
# writes from package-made/multiarch (CPack has no setting for it): the
# library and its development files may be installed for several
# architectures at once (none of their files differs between them outside
# the multiarch folder), the data serve every architecture.
set(QUADREL_PACKAGES_OF library libquadrel60tsy5-${QUADREL_LIBRARY_SOVERSION} same
                        dev libquadrel60tsy5-dev same
                        exporter tessaly-exporter -
                        webconnector quadrel-webconnector -
                        sample quadrel-sandbox-data foreign
                        qbxml quadrel-qbxml-data foreign)
file(GLOB _configured_ops "${QBSANDBOX_QBXML_DIR}/qbxmlops*.xml")

# --- what each package holds besides its component's files ------------------------------
# Its copyright and its changelog (changelog.gz for a package whose version
# has no Debian revision: at gzip's best, without the file's name and time,
# so that the same changelog packs to the same bytes), made once.
set(_made ${PROJECT_BINARY_DIR}/package-made)
file(MAKE_DIRECTORY ${_made})
add_custom_command(OUTPUT ${_made}/changelog.gz
                   COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/packaging/changelog
                           ${_made}/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(quadrel_package_changelog ALL DEPENDS ${_made}/changelog.gz)
set(_packages ${QUADREL_PACKAGES_OF})
set(_multiarch "")
while(_packages)
  list(POP_FRONT _packages _component _package _multi)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_made}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
  string(APPEND _multiarch "${_package} ${_multi}\n")
endwhile()
file(CONFIGURE OUTPUT ${_made}/multiarch CONTENT "${_multiarch}")

# The programs' man pages, made by help2man from each program's --help and
# --version when the install runs (the programs are built then), gzipped as
# Debian wants. Without help2man, or a program's answer to both, an install
# goes without that page and says so (lintian then refuses the package).
set(_man_pages exporter tessaly-exporter "export QuickBooks records to CSV, tab-separated or Excel files"
               exporter qbsandbox_tool "answer qbXML requests as QuickBooks does, from a company file"
               exporter qbsandbox-gen "write a large made-up company file for the sandbox host"
               webconnector quadrel-webconnector "answer the QuickBooks Web Connector for this user's programs")
while(_man_pages)
  list(POP_FRONT _man_pages _component _target _what)
  install(CODE "
    find_program(_help2man help2man)
    set(_program \"$<TARGET_FILE:${_target}>\")
    get_filename_component(_name \"\${_program}\" NAME)
    if(_name STREQUAL \"qbsandbox_tool\")
      set(_name qbsandbox)
    endif()
    if(NOT _help2man)
      message(WARNING \"help2man is missing: \${_name} is installed without its man page\")
    else()
      set(_page \"${_made}/man/\${_name}.1\")
      file(MAKE_DIRECTORY \"${_made}/man\")
      execute_process(COMMAND \${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
                              \${_help2man} --no-info --no-discard-stderr --section=1 \"--name=${_what}\"
                              \"--version-string=${PROJECT_VERSION}\" \"--output=\${_page}\" \"\${_program}\"
                      RESULT_VARIABLE _status ERROR_VARIABLE _said)
      if(NOT _status EQUAL 0)
        message(WARNING \"help2man could not make the man page of \${_name} from its --help and --version, \"
                        \"which it needs both: \${_said}\")
      else()
        # help2man names the page after the file it ran; the program is installed as \${_name}.
        file(READ \"\${_page}\" _text)
        string(REPLACE \"QBSANDBOX_TOOL\" \"QBSANDBOX\" _text \"\${_text}\")
        string(REPLACE \"qbsandbox_tool\" \"qbsandbox\" _text \"\${_text}\")
        file(WRITE \"\${_page}\" \"\${_text}\")
        execute_process(COMMAND gzip -9 -n -f \"\${_page}\" RESULT_VARIABLE _status)
        if(NOT _status EQUAL 0)
          message(FATAL_ERROR \"gzip could not compress \${_page}\")
        endif()
        file(INSTALL \"\${_page}.gz\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
             PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      endif()
    endif()"
          COMPONENT ${_component})
endwhile()

# The packages' Maintainer: the packager sets it (README "The packages");
# left empty, the one who signed the changelog's latest entry, whose
# address is the tree's placeholder (scripts/package warns of it). The
# changelog is read again whenever it changes.
set(QUADREL_PACKAGE_MAINTAINER "" CACHE STRING
    "the packages' Maintainer field, \"Name <address>\" (empty: the signer of packaging/changelog's latest entry)")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(_maintainer "${QUADREL_PACKAGE_MAINTAINER}")
if(_maintainer STREQUAL "")
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- ([^<]+<[^>]+>).*$" "\\1" _maintainer "${_signature}")
elseif(NOT _maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "QUADREL_PACKAGE_MAINTAINER is \"${_maintainer}\": it is \"Name <address>\", as Debian's "
                      "Maintainer field has it")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quadrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quadrel developers")
set(CPACK_PACKAGE_CONTACT "${_maintainer}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install runs with the prefix /usr under DESTDIR, so that what is
# written at install time (the unit's ExecStart) names /usr, not the staging
# folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library dev exporter webconnector sample)
if(_configured_ops)
  list(APPEND CPACK_COMPONENTS_ALL qbxml)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${_maintainer}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The source all the packages are built from, as their changelog names it.
set(CPACK_DEBIAN_PACKAGE_SOURCE quadrel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs link the library of their own build, which dpkg-shlibdeps
# finds there; each package that does depends on the library package of
# the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/library)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# scripts/package packs every package again, with xz: CPack's own is only
# the quickest.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_THREADS 0)
# Up to 5.0.5 everything came in the one package quadrel: each package
# takes over its files from it, and apt removes it (Debian policy 7.6.2).
set(QUADREL_SPLIT_VERSION 5.0.6)
set(CPACK_DEBIAN_PACKAGE_BREAKS "quadrel (<< ${QUADREL_SPLIT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_REPLACES "quadrel (<< ${QUADREL_SPLIT_VERSION})")
set(_library_package "libquadrel60tsy5-${QUADREL_LIBRARY_SOVERSION} (= ${PROJECT_VERSION})")
set(_ops_package "quadrel-qbxml-data (= ${PROJECT_VERSION})")
set(_sample_package "quadrel-sandbox-data (= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libquadrel60tsy5-${QUADREL_LIBRARY_SOVERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The ldconfig trigger, which a package with a shared library in the
# library folder has; scripts/package takes out the ldconfig calls CPack
# adds to the maintainer scripts on top of it.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "QuickBooks desktop object library
Quadrel60TSY5 models a QuickBooks desktop company's lists and transactions
as C++ classes that turn queries, adds, modifies, deletes and voids into
qbXML requests and read the answers into objects.

This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquadrel60tsy5-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# Every package the headers, the CMake package and the .pc files name, and
# the sample company the sandbox host opens when a client names none.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "${_library_package}, ${_sample_package}, libpugixml-dev, libsqlite3-dev, unixodbc-dev, libmicrohttpd-dev, libgnutls28-dev, libssl-dev, pkg-config")
if(_configured_ops)
  set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "${_ops_package}")
endif()
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "tessaly-exporter")
set(CPACK_COMPONENT_DEV_DESCRIPTION "QuickBooks desktop object library - development files
Quadrel60TSY5 models a QuickBooks desktop company's lists and transactions
as C++ classes that turn queries, adds, modifies, deletes and voids into
qbXML requests and read the answers into objects.

This package holds the headers, the CMake package (find_package
Quadrel60TSY5) and the pkg-config files, with the static libraries of the
sandbox host, which stands in for QuickBooks with a sample company, and of
the Web Connector processor, which reaches a real one.")

set(CPACK_DEBIAN_EXPORTER_PACKAGE_NAME tessaly-exporter)
set(CPACK_DEBIAN_EXPORTER_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_EXPORTER_PACKAGE_DEPENDS "${_library_package}, ${_sample_package}")
# xdg-open opens the files it wrote, when the user asks for it.
set(CPACK_DEBIAN_EXPORTER_PACKAGE_RECOMMENDS "quadrel-webconnector (= ${PROJECT_VERSION}), xdg-utils")
if(_configured_ops)
  string(PREPEND CPACK_DEBIAN_EXPORTER_PACKAGE_RECOMMENDS "${_ops_package}, ")
endif()
set(CPACK_COMPONENT_EXPORTER_DESCRIPTION "export QuickBooks desktop records to files
The Tessaly Exporter retrieves a QuickBooks desktop company's records into
a grid and writes them to comma-separated, tab-separated, Excel or bank
deposit files, in its window or unattended.

Until QuickBooks is reached through the Web Connector (quadrel-webconnector)
it runs against the sandbox host (qbsandbox), which stands in for QuickBooks
with a sample company; qbsandbox-gen writes larger companies for it.")

set(CPACK_DEBIAN_WEBCONNECTOR_PACKAGE_NAME quadrel-webconnector)
set(CPACK_DEBIAN_WEBCONNECTOR_PACKAGE_SECTION net)
# openssl makes the service's certificate (README "A real QuickBooks").
set(CPACK_DEBIAN_WEBCONNECTOR_PACKAGE_RECOMMENDS "openssl")
set(CPACK_COMPONENT_WEBCONNECTOR_DESCRIPTION "QuickBooks Web Connector service for this user's programs
quadrel-webconnector answers the calls of Intuit's QuickBooks Web Connector
on the Windows computer that runs QuickBooks desktop, over HTTPS, and hands
them the requests of the Tessaly Exporter and of other programs built on
Quadrel60TSY5. It stores the Web Connector's password, writes the .qwc file
QBWC adds, and runs as the systemd user service
quadrel-webconnector.service.")

set(CPACK_DEBIAN_SAMPLE_PACKAGE_NAME quadrel-sandbox-data)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_SAMPLE_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_SAMPLE_DESCRIPTION "sample company for the QuickBooks sandbox host
The sandbox host, which stands in for QuickBooks desktop in the Tessaly
Exporter and in the programs built on Quadrel60TSY5, answers from this
company file when it is told no other (QBSANDBOX_COMPANY).")

set(CPACK_DEBIAN_QBXML_PACKAGE_NAME quadrel-qbxml-data)
set(CPACK_DEBIAN_QBXML_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_QBXML_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_QBXML_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_QBXML_DESCRIPTION "Intuit's qbXML message definitions for the QuickBooks sandbox host
The sandbox host (qbsandbox, and the programs and clients that host it)
checks every request against these definitions, as QuickBooks' own parser
does, and refuses what QuickBooks refuses. Without them requests are
checked for well-formedness only.")

include(CPack)
