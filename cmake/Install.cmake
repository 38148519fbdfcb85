# Where `cmake --install` puts things. Component "lanthorn" is the program with its desktop
# entry, icons and metainfo; component "cli" is lanthorn-cli, the program without a window,
# with its manual page and bash completion; component "boardsim" is the module emulator and
# the private test LAN script, for demonstrations without hardware.
include(GNUInstallDirs)

set(LANTHORN_APP_ID org.lanthorn.Configurator)
set(LANTHORN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

install(TARGETS lanthorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lanthorn)
install(FILES ${LANTHORN_DATA_DIR}/${LANTHORN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lanthorn)
install(FILES ${LANTHORN_DATA_DIR}/${LANTHORN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT lanthorn)
install(DIRECTORY ${LANTHORN_DATA_DIR}/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT lanthorn)

install(TARGETS lanthorn-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(UNIX)
  install(FILES ${LANTHORN_CLI_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  install(FILES ${LANTHORN_CLI_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME lanthorn-cli
    COMPONENT cli)
endif()

install(TARGETS boardsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT boardsim)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/private-lan.sh
  DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME lanthorn-private-lan COMPONENT boardsim)

# The relay as a service, one instance per serial port. The unit names the program where
# this install puts it, so it is written when installing, with the prefix given then.
install(CODE "
  set(LANTHORN_CLI_INSTALLED \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lanthorn-cli\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/lanthorn-relay@.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${LANTHORN_DATA_DIR}/systemd/lanthorn-relay@.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
" COMPONENT cli)
