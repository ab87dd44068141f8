# The Debian packages norvalo and norvalo-cli, one for each install component (cpack -G DEB in the
# build folder; scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvalo)
set(CPACK_PACKAGE_VENDOR "Norvalo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Norvalo developers <maintainers@users.noreply.c-seed-4ecad743.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://norvalo.fi/")
set(CPACK_DEBIAN_PACKAGE_RELEASE "")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME norvalo-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_CLI_DESCRIPTION
  "ice fishing game companion - command line\n\
Norvalo follows the plain-text log of a Finnish ice fishing game for the PC and\n\
turns it into game sessions, competitions and results, and runs team play: clan\n\
standings over network games, HTML and OpenDocument results files, FTP and SFTP\n\
upload and a live standings page for a stream.\n\
.\n\
This package holds the command-line program norvalo-cli, which needs neither Qt\n\
nor X11, for a host beside the game without a desktop, and the files both\n\
programs ship: the settings template, style sheets and translations.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME norvalo)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
  "ice fishing game companion - desktop program\n\
Norvalo follows the plain-text log of a Finnish ice fishing game for the PC and\n\
turns it into game sessions, competitions and results as the games are played,\n\
takes screenshots with a hot key and runs team play: clan standings over\n\
network games, HTML and OpenDocument results files, FTP and SFTP upload and a\n\
live standings page for a stream.\n\
.\n\
This package holds the desktop program norvalo with its menu entry.")
# The shipped files (settings template, style sheets, translations) come with the command line.
# Qt loads two plugins no library links: the X11 platform (qt6-qpa-plugins) and SVG, which draws
# the program's pictures (libqt6svg6). The libraries themselves are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "norvalo-cli (= ${PROJECT_VERSION}), qt6-qpa-plugins, libqt6svg6")

include(CPack)
