# The Debian packages, one per install component (cpack -G DEB in the build folder):
#   quenlox-cli_<version>_<arch>.deb  the command line, templates, presets, CMake package
#   quenlox_<version>_<arch>.deb      the window; depends on quenlox-cli of the same version
# installing to /usr, their run-time dependencies found by dpkg-shlibdeps.
#
# Files only a Debian package has (the copyright file, the Debian changelog, lintian's
# overrides) are EXCLUDE_FROM_ALL: cpack installs each component by name and gets them, a
# plain `cmake --install` does not.

set(QUENLOX_MAINTAINER "The Quenlox developers <developers@quenlox.example>"
    CACHE STRING "Maintainer of the Debian packages: NAME <ADDRESS>")

# The copyright file in Debian's machine-readable format, its Expat licence text and the
# copyright line taken from LICENSE.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(Permission [^\n].*)$")
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) ...' line followed by the licence")
endif()
set(QUENLOX_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " QUENLOX_LICENSE_TEXT " ${licence}")
set(debian_dir ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog ${debian_dir}/changelog COPYONLY)
quenlox_gzip_rule(${debian_dir}/changelog)
add_custom_target(quenlox_debian_changelog ALL DEPENDS ${debian_dir}/changelog.gz)

set(packages)
if(TARGET quenlox-cli)
  list(APPEND packages cli quenlox-cli)
endif()
if(TARGET quenlox)
  list(APPEND packages app quenlox)
endif()
while(packages)
  list(POP_FRONT packages component package)
  install(FILES ${debian_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${debian_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          RENAME changelog.Debian.gz COMPONENT ${component} EXCLUDE_FROM_ALL)
endwhile()
# The one false positive lintian reports, explained in the file; a plain link has none.
if(QUENLOX_STATIC_CLI_RUNTIME AND QUENLOX_LINKS_STATIC_PIE)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/quenlox-cli.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quenlox-cli
          COMPONENT cli EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME quenlox)
set(CPACK_PACKAGE_VENDOR "The Quenlox developers")
set(CPACK_PACKAGE_CONTACT "${QUENLOX_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUENLOX_DEBIAN_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
if(TARGET quenlox-cli)
  list(APPEND CPACK_COMPONENTS_ALL cli)
endif()
if(TARGET quenlox)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE quenlox)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(about
    "Quenlox turns a thermistor's characteristic (Steinhart-Hart coefficients,\n"
    "measured points, a datasheet's B value or three points) and a short formula\n"
    "for the ADC circuit into a lookup table, written as a C header and source and\n"
    "an assembler source and include.\n"
    "\n")
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
    "thermistor ADC lookup tables as C and assembler source (command line)\n" ${about}
    "This package holds the command line, quenlox-cli, with the templates and the\n"
    "circuit presets, and the CMake package whose quenlox_add_table() generates a\n"
    "firmware's tables at build time. It needs no graphical libraries.")
string(CONCAT CPACK_DEBIAN_APP_DESCRIPTION
    "thermistor ADC lookup tables as C and assembler source (wizard)\n" ${about}
    "This package holds the Qt wizard, quenlox, which walks through the\n"
    "characteristic, the formula and the generated code, with charts of the curve\n"
    "and of the table's error, and opens .quenlox project files.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quenlox-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION devel)
# Up to 0.1 a single package quenlox held the command line too.
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "quenlox (<< 0.2)")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "quenlox (<< 0.2)")
set(CPACK_DEBIAN_APP_PACKAGE_NAME quenlox)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_APP_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
include(CPack)
