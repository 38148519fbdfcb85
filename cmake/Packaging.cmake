# Debian packages from the install components: `lanthorn` and `lanthorn-boardsim`, with their
# shared-library dependencies computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanthorn)
set(CPACK_PACKAGE_VENDOR "Lanthorn")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lanthorn developers <dev@lanthorn.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL lanthorn boardsim)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lanthorn developers <dev@lanthorn.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_LANTHORN_PACKAGE_NAME lanthorn)
set(CPACK_COMPONENT_LANTHORN_DESCRIPTION
  "Finds network modules on the local network and changes their settings\n\
The desktop utility an installer runs on a PC on the same network as a monitoring\n\
device: it finds the device's network modules, shows and edits their settings and\n\
writes them back.")

set(CPACK_DEBIAN_BOARDSIM_PACKAGE_NAME lanthorn-boardsim)
# The private LAN script needs unshare and ip.
set(CPACK_DEBIAN_BOARDSIM_PACKAGE_DEPENDS "iproute2, util-linux")
set(CPACK_COMPONENT_BOARDSIM_DESCRIPTION
  "Module emulator for trying Lanthorn Configurator without hardware\n\
boardsim plays any number of network modules; lanthorn-private-lan runs a command in a\n\
private network namespace so that their broadcasts stay on this machine.")

include(CPack)
