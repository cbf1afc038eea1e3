# What `cmake --install` puts where, all in one place (README "Install"),
# by component (the Debian package each makes: cmake/Package.cmake). LIBDIR
# is GNUInstallDirs' library folder (lib/<multiarch> under the prefix /usr).
#
#   library       LIBDIR/libQuadrel60TSY5.so.6.2.3, .so.6   the object library
#   dev           LIBDIR/libQuadrel60TSY5.so                its link for the linker
#                 LIBDIR/libquadrel_platform.a, libqbsandbox.a, libquadrel_webconnector.a
#                                                the platform layer the library is
#                                                built over, the sandbox host for
#                                                clients that run against it, the
#                                                Web Connector processor
#                 include/quadrel/{library,platform,sandbox,webconnector}/
#                                                their public headers (listed below),
#                                                in the tree's own layout
#                 LIBDIR/cmake/Quadrel60TSY5/    find_package(Quadrel60TSY5):
#                                                Quadrel60TSY5::Quadrel60TSY5,
#                                                Quadrel60TSY5::qbsandbox,
#                                                Quadrel60TSY5::webconnector
#                 LIBDIR/pkgconfig/Quadrel60TSY5.pc, Quadrel60TSY5-sandbox.pc
#   exporter      bin/tessaly-exporter, bin/qbsandbox, bin/qbsandbox-gen
#                 share/tessaly-exporter/fields.tsy
#                 share/applications/tessaly-exporter.desktop,
#                 share/icons/hicolor/scalable/apps/tessaly-exporter.svg
#   webconnector  bin/quadrel-webconnector
#                 lib/systemd/user/quadrel-webconnector.service  the Web Connector's
#                                                standing service as a systemd user
#                                                unit, ExecStart naming bin/ of the
#                                                prefix installed to
#   sample        share/qbsandbox/samples/sample-company.xml  the sandbox host's
#                                                company when none is named (the
#                                                exporter's and every client's)
#   qbxml         share/qbsandbox/qbxml/qbxmlops*.xml  Intuit's definitions, copied
#                                                at install time from the folder the
#                                                build was configured with
#                                                (QBSANDBOX_QBXML_DIR)
#   each          share/doc/<package>/copyright, changelog.gz, and the programs'
#                 share/man/man1/<program>.1.gz (cmake/Package.cmake)
#
# Programs and clients find the data folder from where they and the library
# stand (platform::InstalledDataFolders); nothing installed names the build.
# The headers keep the tree's layout because they include one another by
# their tree path ("library/framework/Errors.h", "platform/xml/XmlDocument.h");
# include/quadrel keeps those folders out of the shared include folder.
include(CMakePackageConfigHelpers)

set(QUADREL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/quadrel)
set(QUADREL_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quadrel60TSY5)
get_target_property(QUADREL_LIBRARY_VERSION Quadrel60TSY5 VERSION)
get_target_property(QUADREL_LIBRARY_SOVERSION Quadrel60TSY5 SOVERSION)

# --- the library and the sandbox host -------------------------------------------------
set_target_properties(quadrel_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(quadrel_webconnector PROPERTIES EXPORT_NAME webconnector)
install(TARGETS Quadrel60TSY5 quadrel_platform qbsandbox quadrel_webconnector EXPORT Quadrel60TSY5Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# A stripped install (`cmake --install --strip`, and the package) strips the
# archives' debug information too, keeping their symbols, as Debian's own
# packages do, and leaves no member's time or owner in them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_archive $<TARGET_FILE_NAME:quadrel_platform> $<TARGET_FILE_NAME:qbsandbox>
                     $<TARGET_FILE_NAME:quadrel_webconnector>)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --enable-deterministic-archives
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${_archive}\"
                      RESULT_VARIABLE _status)
      if(NOT _status EQUAL 0)
        message(FATAL_ERROR \"${CMAKE_STRIP} could not strip \${_archive}\")
      endif()
    endforeach()
  endif()"
        COMPONENT dev)
# The public headers, folder by folder: the classes and members a client
# uses, and what those headers include. Every other header stays in the
# tree: the library's internal ones (the *Access.h headers of internal
# members, the commit and request internals, the database mirror's, the
# sandbox host's and the Web Connector's own) and the tests'. A new public
# header is named here; the install test compiles every installed header
# in the installed tree alone, so a public header that includes one left
# out fails it.
function(quadrel_install_headers folder)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/ OUTPUT_VARIABLE _files)
  install(FILES ${_files} DESTINATION ${QUADREL_INCLUDE_DIR}/${folder} COMPONENT dev)
endfunction()
quadrel_install_headers(library LibraryInfo.h)
quadrel_install_headers(library/engine CheckRules.h EnumText.h ListCollection.h ListEngine.h ListEngineTypes.h
                                       ListObject.h ListRefs.h MarkDirty.h ObjLib.h RecordKinds.h TxnCollection.h
                                       TxnEventSink.h TxnObject.h TypedMemberIterator.h)
quadrel_install_headers(library/framework Amount.h Boxed.h Catalogue.h CatalogueCodes.h Convert.h EnumCatalogue.def
                                          ErrorTable.def ErrorTable.h Errors.h FieldCodes.h FrameworkInterfaces.h
                                          IdList.h LogFile.h Notices.h ObjectState.h OleDate.h ReportCatalogue.def
                                          ReportDescriptor.h ServiceInterfaces.h SessionState.h SharedText.h ShortText.h
                                          Signal.h TimeInterval.h)
quadrel_install_headers(library/items Accounts.h ItemAssembly.h ItemBase.h ItemDiscount.h ItemFixedAsset.h ItemGroup.h
                                      ItemGroupLines.h ItemInventory.h ItemKinds.def ItemKinds.h ItemNonInventory.h
                                      ItemOtherCharge.h ItemPayment.h ItemSalesTax.h ItemSalesTaxGroup.h ItemService.h
                                      ItemSubtotal.h Items.h SalesAndPurchase.h SalesPurchaseItem.h StockItem.h)
quadrel_install_headers(library/ledger AssemblyBuilds.h Deposits.h InventoryAdjustments.h JournalEntries.h LedgerTxn.h
                                       UndepositedFunds.h)
quadrel_install_headers(library/lists Classes.h CurrencyTypes.h CustomerMessages.h CustomerTypes.h InventorySites.h
                                      JobTypes.h PaymentMethods.h PayrollItemNonWages.h PayrollItemWages.h
                                      PerItemPrices.h PriceLevels.h SalesTaxCodes.h ShipMethods.h TaxCodes.h Templates.h
                                      Terms.h ToDoList.h UnitOfMeasureSets.h VendorTypes.h)
quadrel_install_headers(library/mirror DBInterface.h)
quadrel_install_headers(library/names CreditCard.h Customers.h EmployeePayroll.h Employees.h Entities.h NameRecord.h
                                      OtherNames.h SalesReps.h Vendors.h)
quadrel_install_headers(library/purchases AmountInWords.h BillPayments.h Bills.h Checks.h CreditCards.h ItemReceipts.h
                                          PurchaseForm.h PurchaseOrders.h SalesTaxPaymentChecks.h SpendingForm.h
                                          VendorCredits.h)
quadrel_install_headers(library/qbxml AnswerProgress.h Editions.h xmlBldr.h)
quadrel_install_headers(library/records Address.h AddressField.h AppliedTo.h DataExtension.h DataExtensionDefinition.h
                                        ExpenseLine.h ItemLine.h ItemLines.h JournalEntryLine.h LineList.h LineOwners.h
                                        LineSupport.h LinkedTransaction.h TxnCustomFields.h TxnLineSets.h)
quadrel_install_headers(library/reports DataEventSubscription.h DeletedItems.h EntryReaders.h Report.h ReportDispatch.h
                                        ReportFilters.h ReportResponse.h SubscriptionCollections.h SubscriptionRecord.h
                                        UIExtensionSubscription.h UISubscription.h qbEvent.h)
quadrel_install_headers(library/sales CreditMemos.h Estimates.h Invoices.h ReceivePayments.h SalesForm.h SalesOrders.h
                                      SalesReceipts.h StatementCharges.h TimeTrackings.h)
quadrel_install_headers(library/session AuthPreferences.h Company.h CompanyCollections.def Preferences.h QBConnection.h
                                        QuadrelGlobals.h)
quadrel_install_headers(platform/clock Clock.h)
quadrel_install_headers(platform/collections FoldedKeyIndex.h KeyedCollection.h)
quadrel_install_headers(platform/error Error.h)
quadrel_install_headers(platform/files Files.h)
quadrel_install_headers(platform/folders SpecialFolders.h)
quadrel_install_headers(platform/requestprocessor AuthPreferences.h ProcessorErrors.def ProcessorErrors.h
                                                  ProcessorRegistry.h ReceiveProgress.h RequestProcessor.h
                                                  SessionWait.h)
quadrel_install_headers(platform/settings SettingsStore.h)
quadrel_install_headers(platform/text Alternatives.h CaseFold.h TextLines.h)
quadrel_install_headers(platform/xml XmlDocument.h)
quadrel_install_headers(sandbox SandboxProcessor.h)
quadrel_install_headers(webconnector Registration.h)

install(EXPORT Quadrel60TSY5Targets NAMESPACE Quadrel60TSY5:: DESTINATION ${QUADREL_PACKAGE_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/Quadrel60TSY5Config.cmake.in
                              ${PROJECT_BINARY_DIR}/Quadrel60TSY5Config.cmake
                              INSTALL_DESTINATION ${QUADREL_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Quadrel60TSY5ConfigVersion.cmake
                                 VERSION ${QUADREL_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Quadrel60TSY5Config.cmake ${PROJECT_BINARY_DIR}/Quadrel60TSY5ConfigVersion.cmake
        DESTINATION ${QUADREL_PACKAGE_DIR} COMPONENT dev)

# The pkg-config files name their prefix from where they stand, so that the
# installed tree may move (and `cmake --install --prefix` is followed).
file(RELATIVE_PATH _to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" _to_prefix "${_to_prefix}")
set(QUADREL_PC_PREFIX "\${pcfiledir}/${_to_prefix}")
foreach(_pc Quadrel60TSY5 Quadrel60TSY5-sandbox)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${_pc}.pc.in ${PROJECT_BINARY_DIR}/${_pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${_pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()

# --- the programs and the files they look for ---------------------------------------------
set_target_properties(tessaly-exporter PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
install(TARGETS tessaly-exporter qbsandbox_tool qbsandbox-gen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT exporter)
install(TARGETS quadrel-webconnector RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT webconnector)
# The programs look for these in the data folder beside their "bin" folder
# (platform::InstalledDataFolders).
install(FILES ${PROJECT_SOURCE_DIR}/samples/fields.tsy DESTINATION ${CMAKE_INSTALL_DATADIR}/tessaly-exporter
        COMPONENT exporter)
install(FILES ${PROJECT_SOURCE_DIR}/samples/sample-company.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/qbsandbox/samples
        COMPONENT sample)
# The ops files are listed when the install runs: none of them is in the
# tree or the build folder.
install(CODE "
  file(GLOB _ops \"${QBSANDBOX_QBXML_DIR}/qbxmlops*.xml\")
  if(_ops)
    file(INSTALL \${_ops} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/qbsandbox/qbxml\"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    message(WARNING \"${QBSANDBOX_QBXML_DIR} holds no qbxmlopsNN.xml files: the installed programs check \"
                    \"requests for well-formedness only (configure the build with QBSANDBOX_QBXML_DIR naming a folder of them)\")
  endif()"
        COMPONENT qbxml)
install(FILES ${PROJECT_SOURCE_DIR}/exporter/ui/tessaly-exporter.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT exporter)
install(FILES ${PROJECT_SOURCE_DIR}/exporter/ui/tessaly-exporter.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT exporter)
# The unit is written when the install runs, as only then is the prefix
# known (`cmake --install --prefix`, or CPack's /usr), in a folder of the
# build for each prefix, so that installs that run together do not write
# over each other's. It goes with the program (the component webconnector,
# which its test installs alone). systemd looks in lib/systemd/user
# of /usr and /usr/local whatever the library folder is.
set(_unit_in ${PROJECT_SOURCE_DIR}/tools/quadrel-webconnector/quadrel-webconnector.service.in)
# The highest `systemd-analyze security` exposure the unit's sandboxing may
# come to: its test and scripts/package-check hold the unit to it.
set(QUADREL_UNIT_EXPOSURE_BOUND 2.0 CACHE INTERNAL "highest exposure level of the user unit")
install(CODE "
  set(QUADREL_WEBCONNECTOR_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quadrel-webconnector\")
  string(MD5 _prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(_unit_made \"${PROJECT_BINARY_DIR}/install-made/\${_prefix_key}/quadrel-webconnector.service\")
  configure_file(\"${_unit_in}\" \"\${_unit_made}\" @ONLY)
  file(INSTALL \"\${_unit_made}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
        COMPONENT webconnector)

# --- the build tree's own data ------------------------------------------------------------
# A program finds its data in the share folder beside its own folder
# (platform::InstalledDataFolders), installed or not: beside each folder of
# the build that holds a program or a test, the build links that share
# folder's qbsandbox/ to the tree's sample company and to the definitions
# the build was configured with. Only the build tree holds these paths.
_quadrel_targets_under(${PROJECT_SOURCE_DIR} _all_targets)  # cmake/TestSupport.cmake
set(_program_folders "")
foreach(_target IN LISTS _all_targets)
  get_target_property(_type ${_target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    get_target_property(_binary ${_target} BINARY_DIR)
    list(APPEND _program_folders ${_binary})
  endif()
endforeach()
set(_build_data_folders "")
foreach(_folder IN LISTS _program_folders)
  cmake_path(APPEND _folder ${QUADREL_BINDIR_TO_DATADIR} qbsandbox OUTPUT_VARIABLE _data)
  cmake_path(NORMAL_PATH _data)
  list(APPEND _build_data_folders ${_data})
endforeach()
list(REMOVE_DUPLICATES _build_data_folders)
foreach(_data IN LISTS _build_data_folders)
  # The build writes nothing outside its own folder: a program of the build's
  # top folder (only the one that compiles the tests' shared headers, which
  # runs nothing) would have its share folder beside the build.
  cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${_data}" NORMALIZE _inside)
  if(NOT _inside)
    continue()
  endif()
  file(MAKE_DIRECTORY ${_data})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/samples ${_data}/samples SYMBOLIC)
  if(QBSANDBOX_QBXML_DIR)
    file(CREATE_LINK ${QBSANDBOX_QBXML_DIR} ${_data}/qbxml SYMBOLIC)
  else()
    file(REMOVE ${_data}/qbxml)
  endif()
endforeach()

# --- the install test ---------------------------------------------------------------------
# Installs this build into a prefix of its own and builds and runs the
# sample client (samples/client) against the installed package.
if(QUADREL_BUILD_TESTS)
  set(_client_flags "")
  if(QUADREL_SANITIZE)
    set(_client_flags "-fsanitize=address,undefined")
  endif()
  add_test(NAME install
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/install-test
                   -DGENERATOR=${CMAKE_GENERATOR}
                   -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
                   -DCXX_FLAGS=${_client_flags}
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -DQBXML_DIR=${QBSANDBOX_QBXML_DIR}
                   -P ${PROJECT_SOURCE_DIR}/cmake/InstallTest.cmake)
  set_tests_properties(install PROPERTIES TIMEOUT 600)

  # Installs the program and its unit into a prefix of its own and has systemd's own
  # check read it as a user unit.
  add_test(NAME webconnector_unit
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/unit-test
                   -DBINDIR=${CMAKE_INSTALL_BINDIR}
                   -DEXPOSURE_BOUND=${QUADREL_UNIT_EXPOSURE_BOUND}
                   -P ${PROJECT_SOURCE_DIR}/cmake/UnitTest.cmake)
  set_tests_properties(webconnector_unit PROPERTIES TIMEOUT 60)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/Package.cmake)
