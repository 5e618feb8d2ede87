# Builds the Debian packages with cpack and checks the split: quenlox-cli needs no Qt and
# works alone (quenlox-cli generate, and a firmware build through its CMake package, from its
# unpacked files only), quenlox depends on quenlox-cli of its own version, no file lies in
# both packages, and each carries its copyright file, changelog and manual page.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONFIG=... -DCPACK=... -DVERSION=... -DWITH_APP=ON|OFF
#         -DWITH_CLI_MAN=ON|OFF -DFIXTURE_DIR=... -DGENERATOR=... -DC_COMPILER=...
#         -P DebianPackages.cmake

cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/InstallToPrefix.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(config_option)
if(CONFIG)
  set(config_option -C "${CONFIG}")
endif()
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" ${config_option}
                        -B "${WORK_DIR}/debs"
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  fail("cpack failed:\n${log}")
endif()

# FIELD of the package PACKAGE (whose file is found first), into the variable of that name.
function(read_field package field)
  execute_process(COMMAND dpkg-deb --field "${deb_${package}}" ${field}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${field} "${value}" PARENT_SCOPE)
endfunction()

# Unpacks PACKAGE into WORK_DIR/PACKAGE and sets files_PACKAGE to the files it installs.
function(unpack package)
  file(GLOB deb "${WORK_DIR}/debs/${package}_${VERSION}-*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    fail("expected one ${package}_${VERSION}-*.deb, cpack made:\n${log}")
  endif()
  set(deb_${package} "${deb}" PARENT_SCOPE)
  execute_process(COMMAND dpkg-deb --extract "${deb}" "${WORK_DIR}/${package}"
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    fail("dpkg-deb cannot unpack ${deb}: ${problem}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/${package}"
       "${WORK_DIR}/${package}/*")
  set(files_${package} "${files}" PARENT_SCOPE)
endfunction()

function(expect_files package)
  foreach(file ${ARGN})
    if(NOT file IN_LIST files_${package})
      list(JOIN files_${package} "\n" listing)
      fail("${package} does not install ${file}, only:\n${listing}")
    endif()
  endforeach()
endfunction()

set(packages quenlox-cli)
if(WITH_APP)
  list(APPEND packages quenlox)
endif()
foreach(package ${packages})
  unpack(${package})
  expect_files(${package} usr/share/doc/${package}/copyright
               usr/share/doc/${package}/changelog.Debian.gz)
endforeach()

read_field(quenlox-cli Depends)
string(TOLOWER "${Depends}" depends)
if(depends MATCHES "qt")
  fail("quenlox-cli depends on Qt: ${Depends}")
endif()
read_field(quenlox-cli Version)
set(cli_version "${Version}")
foreach(field Breaks Replaces)
  read_field(quenlox-cli ${field})
  if(NOT ${field} STREQUAL "quenlox (<< 0.2)")
    fail("quenlox-cli has ${field}: '${${field}}', expected 'quenlox (<< 0.2)'")
  endif()
endforeach()
expect_files(quenlox-cli usr/bin/quenlox-cli usr/share/quenlox/ctemplate.h
             usr/share/quenlox/ctemplate-breakpoints.h usr/share/quenlox/asmtemplate-indexed-gnu.inc
             usr/share/quenlox/presets/pullup-divider.f usr/lib/cmake/Quenlox/QuenloxConfig.cmake)
if(WITH_CLI_MAN)
  expect_files(quenlox-cli usr/share/man/man1/quenlox-cli.1.gz)
endif()

if(WITH_APP)
  read_field(quenlox Depends)
  if(NOT Depends MATCHES "(^|, )quenlox-cli \\(= ${cli_version}\\)(,|$)")
    fail("quenlox does not depend on quenlox-cli (= ${cli_version}): ${Depends}")
  endif()
  expect_files(quenlox usr/bin/quenlox usr/share/quenlox/quenlox.hlp
               usr/share/applications/quenlox.desktop usr/share/mime/packages/quenlox.xml
               usr/share/man/man1/quenlox.1.gz)
  # dpkg refuses to install a package that holds a file of another installed package.
  foreach(file ${files_quenlox})
    if(file IN_LIST files_quenlox-cli AND NOT file MATCHES "^usr/share/doc/")
      fail("both packages install ${file}")
    endif()
  endforeach()
endif()

# quenlox-cli alone: the unpacked program finds its templates, and a firmware project builds
# its table through the unpacked CMake package.
set(root "${WORK_DIR}/quenlox-cli/usr")
file(MAKE_DIRECTORY "${WORK_DIR}/out")
execute_process(COMMAND "${root}/bin/quenlox-cli" generate --coefficients
                        1.009249522e-3,2.378405444e-4,2.019202697e-7 --formula pullup-divider
                        --bits 10 --out "${WORK_DIR}/out/Alone"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/out/Alone.c")
  fail("quenlox-cli generate from the unpacked quenlox-cli exited ${status}: ${problem}")
endif()
file(COPY "${FIXTURE_DIR}/" DESTINATION "${WORK_DIR}/firmware")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/firmware" -B "${WORK_DIR}/firmware-build"
                        -G "${GENERATOR}" -DCMAKE_C_COMPILER=${C_COMPILER}
                        -DCMAKE_PREFIX_PATH=${root}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/firmware-build"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
endif()
if(NOT status EQUAL 0)
  fail("the firmware project does not build against the unpacked quenlox-cli:\n${log}")
endif()
execute_process(COMMAND "${WORK_DIR}/firmware-build/firmware" 512 OUTPUT_VARIABLE out)
if(NOT out MATCHES "^size=11 .* temperature=2[45]\\.")
  fail("the firmware built against the unpacked quenlox-cli printed '${out}'")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
