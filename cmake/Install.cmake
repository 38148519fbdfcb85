# Where `cmake --install` puts things. Component "lanthorn" is the program with its desktop
# entry, icons, metainfo and manual page; component "cli" is lanthorn-cli, the program
# without a window, with its manual page and bash completion; component "boardsim" is the
# module emulator and the private test LAN script, for demonstrations without hardware, with
# their manual pages. Each has the copyright and changelog in its doc directory.
include(GNUInstallDirs)

set(LANTHORN_APP_ID org.lanthorn.Configurator)
set(LANTHORN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

# A program and, when the install strips (as CPack does), no .comment section either: strip
# keeps the compilers' notes, which Debian's own packaging drops.
function(lanthorn_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(UNIX)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()
    " COMPONENT ${component})
  endif()
endfunction()

lanthorn_install_program(lanthorn lanthorn)
install(FILES ${LANTHORN_DATA_DIR}/${LANTHORN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT lanthorn)
install(FILES ${LANTHORN_DATA_DIR}/${LANTHORN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT lanthorn)
install(DIRECTORY ${LANTHORN_DATA_DIR}/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT lanthorn)
if(UNIX)
  install(FILES ${LANTHORN_MAN_PAGE_lanthorn}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lanthorn)
endif()

lanthorn_install_program(lanthorn-cli cli)
if(UNIX)
  install(FILES ${LANTHORN_CLI_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  install(FILES ${LANTHORN_CLI_COMPLETION}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME lanthorn-cli
    COMPONENT cli)
endif()

lanthorn_install_program(boardsim boardsim)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/private-lan.sh
  DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME lanthorn-private-lan COMPONENT boardsim)
if(UNIX)
  install(FILES ${LANTHORN_MAN_PAGE_boardsim}.gz ${LANTHORN_MAN_PAGE_lanthorn-private-lan}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT boardsim)
endif()

# The relay as a service, one instance per serial port. The unit names the program where
# this install puts it, so it is written when installing, with the prefix given then.
install(CODE "
  set(LANTHORN_CLI_INSTALLED \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lanthorn-cli\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/lanthorn-relay@.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${LANTHORN_DATA_DIR}/systemd/lanthorn-relay@.service.in\" \"\${unit}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${unit}\")
" COMPONENT cli)

# The Debian package of each component (cmake/Packaging.cmake), which names its directory in
# /usr/share/doc: there each has the copyright file and the changelog (gzip -9n, as Debian
# ships it), whose latest entry must be this version's.
set(LANTHORN_PACKAGE_lanthorn lanthorn)
set(LANTHORN_PACKAGE_cli lanthorn-cli)
set(LANTHORN_PACKAGE_boardsim lanthorn-boardsim)
if(UNIX)
  set(changelog ${LANTHORN_DATA_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  file(STRINGS ${changelog} latest_entry LIMIT_COUNT 1)
  if(NOT latest_entry MATCHES "^lanthorn \\(([^)]*)\\)" OR
     NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "data/debian/changelog: the latest entry is \"${latest_entry}\", "
      "not one for version ${PROJECT_VERSION}")
  endif()
  set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND gzip -9n -c ${changelog} > ${changelog_gz}
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(debian-changelog ALL DEPENDS ${changelog_gz})
  foreach(component lanthorn cli boardsim)
    install(FILES ${LANTHORN_DATA_DIR}/debian/copyright ${changelog_gz}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${LANTHORN_PACKAGE_${component}}
      COMPONENT ${component})
  endforeach()
endif()
