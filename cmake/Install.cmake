# What `cmake --install` puts where, for a system (/usr, /usr/local) or a folder of one's own:
#   bin/                             tambril (when built), tambril-sheets, tambril-plot, prninst
#   share/tambril/                   the shipped system database tambril.mdb and the manual tambril.pdf
#   share/applications/              the desktop entry (HEC-RAS projects and results, DXF and DWG drawings open with it)
#   share/mime/packages/             the file types of HEC-RAS projects and plan results
#   share/icons/hicolor/scalable/apps/   the icon
#   share/man/man1/                  the manual pages
#   share/doc/tambril/               copyright and changelog
#   share/lintian/overrides/         why the manual lives in share/tambril
# An installed program finds its system database in ../share/tambril beside its bin folder.
# The Debian package (scripts/package) is made from the same rules by CPack.
include(GNUInstallDirs)

set(TAMBRIL_INSTALLED_PROGRAMS tambril-sheets tambril-plot prninst)
if(TARGET tambril)
  list(PREPEND TAMBRIL_INSTALLED_PROGRAMS tambril)
endif()
install(TARGETS ${TAMBRIL_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/bin/tambril.mdb ${CMAKE_BINARY_DIR}/bin/tambril.pdf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tambril)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tambril.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tambril.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The file types: HEC-RAS projects, and plan results files by their names NAME.p01.hdf to .p99.hdf.
set(TAMBRIL_PLAN_RESULTS_GLOBS "")
foreach(plan RANGE 1 99)
  if(plan LESS 10)
    set(plan "0${plan}")
  endif()
  string(APPEND TAMBRIL_PLAN_RESULTS_GLOBS "    <glob pattern=\"*.p${plan}.hdf\"/>\n")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/packaging/tambril-hecras.xml.in ${CMAKE_BINARY_DIR}/packaging/tambril-hecras.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tambril-hecras.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# Manual pages and the changelog are installed compressed, as Debian has them.
find_program(TAMBRIL_GZIP gzip REQUIRED)
set(TAMBRIL_COMPRESSED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
foreach(source ${CMAKE_SOURCE_DIR}/packaging/man/tambril-sheets.1 ${CMAKE_SOURCE_DIR}/packaging/man/prninst.1
               ${CMAKE_SOURCE_DIR}/packaging/man/tambril.1 ${CMAKE_SOURCE_DIR}/packaging/man/tambril-plot.1
               ${CMAKE_BINARY_DIR}/packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    COMMAND ${TAMBRIL_GZIP} -9n -c ${source} > ${CMAKE_BINARY_DIR}/packaging/${name}.gz
    DEPENDS ${source})
  list(APPEND TAMBRIL_COMPRESSED ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${TAMBRIL_COMPRESSED})
set(TAMBRIL_MAN_PAGES ${CMAKE_BINARY_DIR}/packaging/tambril-sheets.1.gz ${CMAKE_BINARY_DIR}/packaging/prninst.1.gz
    ${CMAKE_BINARY_DIR}/packaging/tambril-plot.1.gz)
if(TARGET tambril)
  list(APPEND TAMBRIL_MAN_PAGES ${CMAKE_BINARY_DIR}/packaging/tambril.1.gz)
endif()
install(FILES ${TAMBRIL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tambril)

# The Debian package: tambril_<version>_amd64.deb. The libraries it needs are found by
# dpkg-shlibdeps from the programs themselves; what it reads at run time but does not link (the
# stroke font of the sheets, the fonts of the windows, Qt's window-system plugins) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tambril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TAMBRIL developers")
set(CPACK_PACKAGE_CONTACT "TAMBRIL developers <tambril@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flood-profile sheets from HEC-RAS and HEC-2 results")
# The synopsis is the summary above; CPack indents these lines and marks the blank one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TAMBRIL reads the report and geometry of a HEC-RAS project, a HEC-RAS 5 or 6
plan results file or a HEC-2 run, builds the water-surface profiles of a
stream with its bridges, culverts, weirs, landmarks and backwater notes, lays
them out on numbered panels and writes the flood-profile sheets as DXF, PDF
and printed drawings.

The package holds the desktop program tambril with its drawing editor, the
batch program tambril-sheets (one project or many at once), tambril-plot,
the printer installer prninst and the user manual.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hershey-fonts-data, fonts-dejavu-core")
if(TARGET tambril)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
