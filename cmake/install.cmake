# `cmake --install`: the standard layout of a Linux program. Nothing of the build folder's
# portable marker, settings or records is installed: the installed program keeps its settings
# and records in the user's folders.
install(TARGETS velnoris RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The helper and the plug-ins: the only folder plug-ins load from once installed.
install(TARGETS velnoris_helper RUNTIME DESTINATION ${VELNORIS_INSTALL_LIBRARY_DIR})
install(TARGETS hwl_simulation hwl_miravel hwl_parlin hwl_serlin hwl_parmux
  LIBRARY DESTINATION ${VELNORIS_INSTALL_LIBRARY_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(_desktop ${CMAKE_SOURCE_DIR}/desktop)
install(FILES ${CMAKE_BINARY_DIR}/desktop/velnoris.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop}/velnoris.svg DESTINATION ${VELNORIS_INSTALL_ICON_DIR})
install(FILES ${_desktop}/velnoris-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME velnoris.xml)
install(FILES ${_desktop}/velnoris.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME org.velnoris.Velnoris.metainfo.xml)
install(FILES ${CMAKE_BINARY_DIR}/desktop/velnoris.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/desktop/changelog.gz ${_desktop}/copyright ${CMAKE_SOURCE_DIR}/docs/ports.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velnoris)

# The system's ports.ini: /etc/velnoris/ for a tree in /usr, else etc/velnoris/ of the tree
# (/usr/local, /opt/...), decided with the prefix of the install itself, as the program decides
# from where it runs.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_etc \"/etc/velnoris\")
  else()
    set(_etc \"\${CMAKE_INSTALL_PREFIX}/etc/velnoris\")
  endif()
  file(INSTALL DESTINATION \"\${_etc}\" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       FILES \"${CMAKE_SOURCE_DIR}/plugins/common/port_access/ports.ini\")
")
