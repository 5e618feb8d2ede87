# Install layout (GNUInstallDirs), the CMake package for firmware builds and the Debian
# package. Installed, the programs find their data in ../share/quenlox relative to their
# own folder, so the tree works wherever it is moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUENLOX_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quenlox)
set(QUENLOX_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quenlox)

if(TARGET quenlox-cli)
  install(TARGETS quenlox-cli EXPORT QuenloxTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET quenlox)
  install(TARGETS quenlox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/dist/quenlox.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/quenlox.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/templates/ctemplate.h ${CMAKE_SOURCE_DIR}/templates/ctemplate.c
              ${CMAKE_SOURCE_DIR}/templates/asmtemplate.asm
              ${CMAKE_SOURCE_DIR}/templates/asmtemplate.inc ${CMAKE_SOURCE_DIR}/help/quenlox.hlp
        DESTINATION ${QUENLOX_INSTALL_DATA_DIR})
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/presets)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/presets DESTINATION ${QUENLOX_INSTALL_DATA_DIR}
          FILES_MATCHING PATTERN "*.f")
endif()

if(TARGET quenlox-cli)
  install(EXPORT QuenloxTargets NAMESPACE Quenlox:: DESTINATION ${QUENLOX_INSTALL_CMAKE_DIR})
  configure_package_config_file(
    ${CMAKE_SOURCE_DIR}/cmake/QuenloxConfig.cmake.in ${CMAKE_BINARY_DIR}/package/QuenloxConfig.cmake
    INSTALL_DESTINATION ${QUENLOX_INSTALL_CMAKE_DIR}
    PATH_VARS QUENLOX_INSTALL_DATA_DIR)
  # quenlox-cli runs on the build machine: a cross build for a 32-bit controller uses it too.
  write_basic_package_version_file(
    ${CMAKE_BINARY_DIR}/package/QuenloxConfigVersion.cmake COMPATIBILITY SameMinorVersion
    ARCH_INDEPENDENT)
  install(FILES ${CMAKE_BINARY_DIR}/package/QuenloxConfig.cmake
                ${CMAKE_BINARY_DIR}/package/QuenloxConfigVersion.cmake
                ${CMAKE_SOURCE_DIR}/cmake/QuenloxTable.cmake
          DESTINATION ${QUENLOX_INSTALL_CMAKE_DIR})
endif()

# cpack -G DEB: quenlox_<version>_amd64.deb, installing to /usr, its run-time dependencies
# found by dpkg-shlibdeps from the installed programs.
set(CPACK_PACKAGE_NAME quenlox)
set(CPACK_PACKAGE_VENDOR "Quenlox")
set(CPACK_PACKAGE_CONTACT "Quenlox developers <quenlox@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Thermistor ADC lookup tables as C and assembler source")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quenlox turns a thermistor's characteristic (Steinhart-Hart coefficients or measured "
    "points) and a short formula for the ADC circuit into a lookup table, written as a C "
    "header and source and an assembler source and include. It comes as a wizard (quenlox), "
    "a command line (quenlox-cli) and a CMake package that regenerates a firmware's tables.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
