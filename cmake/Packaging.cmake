# Debian packages from the install components: `lanthorn`, `lanthorn-cli` and
# `lanthorn-boardsim`, with their shared-library dependencies computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanthorn)
set(CPACK_PACKAGE_VENDOR "Lanthorn")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lanthorn developers <dev@lanthorn.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL lanthorn cli boardsim)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lanthorn developers <dev@lanthorn.invalid>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# All three come from this one source tree.
set(CPACK_DEBIAN_PACKAGE_SOURCE lanthorn)

# Extended descriptions stay within 80 columns, as Debian's tools show them.
set(CPACK_DEBIAN_LANTHORN_PACKAGE_NAME ${LANTHORN_PACKAGE_lanthorn})
set(CPACK_COMPONENT_LANTHORN_DESCRIPTION
  "Finds network modules on the local network and changes their settings\n\
The desktop utility an installer runs on a PC on the same network as a\n\
monitoring device: it finds the device's network modules, shows and edits\n\
their settings and writes them back.")

# The program without a window: Qt Core and Network, none of the window's libraries.
set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${LANTHORN_PACKAGE_cli})
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "Finds and configures network modules from a script, without a window\n\
lanthorn-cli does the work of Lanthorn Configurator from a shell or an ssh\n\
session on a PC without a display: finds the modules, reads and changes their\n\
settings, applies a plan to many, uploads firmware, scans a network for\n\
servers and lists Wi-Fi modules.")

set(CPACK_DEBIAN_BOARDSIM_PACKAGE_NAME ${LANTHORN_PACKAGE_boardsim})
# The private LAN script needs ip; unshare, nsenter and setpriv come with util-linux, which
# every Debian system has (it is Essential, so no package names it).
set(CPACK_DEBIAN_BOARDSIM_PACKAGE_DEPENDS "iproute2")
set(CPACK_COMPONENT_BOARDSIM_DESCRIPTION
  "Module emulator for trying Lanthorn Configurator without hardware\n\
boardsim plays any number of network modules; lanthorn-private-lan runs a\n\
command in a private network namespace so that their broadcasts stay on this\n\
machine.")

include(CPack)
