# Install layout (GNUInstallDirs), the manual pages, the CMake package for firmware builds and
# the Debian packages. Installed, the programs find their data in ../share/quenlox relative to
# their own folder, so the tree works wherever it is moved.
#
# Two install components, one Debian package each: cli (quenlox-cli, the templates, the
# presets, the CMake package; no Qt) and app (the window, its help, desktop entry, icon and
# MIME type). `cmake --install build --component cli` installs the command line alone.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUENLOX_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quenlox)
set(QUENLOX_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quenlox)
set(QUENLOX_MAN_DIR ${CMAKE_BINARY_DIR}/man)

# The latest entry of the Debian changelog is the release: its version must be this project's,
# and its date is the manual pages' date (and help2man's SOURCE_DATE_EPOCH), so a rebuild of
# the same release makes the same pages.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/debian/changelog changelog_head LIMIT_COUNT 1)
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/debian/changelog changelog_trailer REGEX "^ -- .*>  "
     LIMIT_COUNT 1)
string(REGEX MATCH "^quenlox \\(${PROJECT_VERSION}-([A-Za-z0-9.+~]+)\\) " head "${changelog_head}")
if(NOT head OR NOT changelog_trailer)
  message(FATAL_ERROR "dist/debian/changelog must begin with a signed entry for version "
                      "${PROJECT_VERSION}-N; it begins '${changelog_head}'")
endif()
set(QUENLOX_DEBIAN_RELEASE ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*>  " "" release_date "${changelog_trailer}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d "${release_date}" "+%s;%B %Y"
                RESULT_VARIABLE status OUTPUT_VARIABLE release_date ERROR_VARIABLE problem
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The date of dist/debian/changelog's latest entry cannot be read: ${problem}")
endif()
list(GET release_date 0 QUENLOX_RELEASE_EPOCH)
list(GET release_date 1 QUENLOX_RELEASE_MONTH)

find_program(QUENLOX_GZIP gzip REQUIRED)
find_program(QUENLOX_HELP2MAN help2man)

# SOURCE.gz beside SOURCE, compressed as Debian wants manual pages and changelogs: at most,
# and without the name and time that would make each build's bytes differ.
function(quenlox_gzip_rule source)
  add_custom_command(OUTPUT ${source}.gz COMMAND ${QUENLOX_GZIP} -9 -n -k -f ${source}
                     DEPENDS ${source} VERBATIM)
endfunction()

set(man_pages)
if(TARGET quenlox-cli)
  install(TARGETS quenlox-cli EXPORT QuenloxTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT cli)
  # quenlox-cli's page comes from its --help and every subcommand's, so it lists each option
  # there is; help2man runs the program, which a cross build cannot.
  if(QUENLOX_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    set(page ${QUENLOX_MAN_DIR}/quenlox-cli.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENLOX_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E env QUENLOX_CLI=$<TARGET_FILE:quenlox-cli>
              SOURCE_DATE_EPOCH=${QUENLOX_RELEASE_EPOCH} LC_ALL=C.UTF-8
              ${QUENLOX_HELP2MAN} --no-info --section 1 --no-discard-stderr
              --include ${CMAKE_SOURCE_DIR}/dist/man/quenlox-cli.h2m --output ${page}
              ${CMAKE_SOURCE_DIR}/dist/man/quenlox-cli-help
      DEPENDS quenlox-cli ${CMAKE_SOURCE_DIR}/dist/man/quenlox-cli.h2m
              ${CMAKE_SOURCE_DIR}/dist/man/quenlox-cli-help
      VERBATIM)
    quenlox_gzip_rule(${page})
    list(APPEND man_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  else()
    message(STATUS "help2man not found or cross-compiling: quenlox-cli's manual page is not built")
  endif()
endif()
if(TARGET quenlox)
  install(TARGETS quenlox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/quenlox.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/quenlox.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/quenlox.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT app)
  install(FILES ${CMAKE_SOURCE_DIR}/help/quenlox.hlp DESTINATION ${QUENLOX_INSTALL_DATA_DIR}
          COMPONENT app)
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/quenlox.1.in ${QUENLOX_MAN_DIR}/quenlox.1 @ONLY)
  quenlox_gzip_rule(${QUENLOX_MAN_DIR}/quenlox.1)
  list(APPEND man_pages ${QUENLOX_MAN_DIR}/quenlox.1.gz)
  install(FILES ${QUENLOX_MAN_DIR}/quenlox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT app)
endif()
add_custom_target(quenlox_man_pages ALL DEPENDS ${man_pages})

list(TRANSFORM QUENLOX_TEMPLATE_FILES PREPEND ${CMAKE_SOURCE_DIR}/templates/
     OUTPUT_VARIABLE template_sources)
install(FILES ${template_sources}
        DESTINATION ${QUENLOX_INSTALL_DATA_DIR} COMPONENT cli)
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/presets)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/presets DESTINATION ${QUENLOX_INSTALL_DATA_DIR}
          COMPONENT cli FILES_MATCHING PATTERN "*.f")
endif()

if(TARGET quenlox-cli)
  install(EXPORT QuenloxTargets NAMESPACE Quenlox:: DESTINATION ${QUENLOX_INSTALL_CMAKE_DIR}
          COMPONENT cli)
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
          DESTINATION ${QUENLOX_INSTALL_CMAKE_DIR} COMPONENT cli)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/QuenloxDebian.cmake)
