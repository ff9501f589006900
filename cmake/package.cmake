# `cpack -G DEB`: a Debian package of what `cmake --install` writes, under /usr. Its
# dependencies come from the binaries (dpkg-shlibdeps, Qt 6 libraries included).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velnoris)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Les auteurs de Velnoris")
set(CPACK_PACKAGE_CONTACT "Velnoris maintainers <maintainers@velnoris.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A/D data acquisition: live chart, alarms and recordings")
set(CPACK_PACKAGE_DESCRIPTION "Velnoris samples up to 64 analog and 64 digital inputs through
hardware plug-ins, draws them live on one chart, watches alarms and writes
records around alarm changes. Plug-ins for parallel and serial port
converters and a simulation plug-in are included.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velnoris.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The system's ports.ini is the administrator's to edit: a configuration file of the package.
configure_file(${CMAKE_SOURCE_DIR}/desktop/conffiles ${CMAKE_BINARY_DIR}/debian/conffiles COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
include(CPack)
