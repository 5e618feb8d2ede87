# Installs the build into a temporary prefix, moves the installed tree elsewhere and runs the
# moved programs: an installed tree works wherever it lies, and says where it looked for its
# data when the data is gone.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONFIG=... -DVERSION=... -DLIBDIR=...
#         -DSOURCE_DIR=... -DWITH_APP=ON|OFF -P InstallRelocatable.cmake

include("${CMAKE_CURRENT_LIST_DIR}/InstallToPrefix.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/out")
install_build_to("${WORK_DIR}/prefix")

# The programs read the installed templates: a mark added to the installed copy shows up.
file(APPEND "${WORK_DIR}/prefix/share/quenlox/ctemplate.h" "/* installed copy */\r\n")
file(RENAME "${WORK_DIR}/prefix" "${WORK_DIR}/moved")
file(REAL_PATH "${WORK_DIR}/moved" root)

set(installed
    bin/quenlox-cli share/quenlox/ctemplate.h share/quenlox/ctemplate.c
    share/quenlox/asmtemplate.asm share/quenlox/asmtemplate.inc
    share/quenlox/asmtemplate-gnu.asm share/quenlox/asmtemplate-gnu.inc
    share/quenlox/ctemplate-breakpoints.h share/quenlox/ctemplate-breakpoints.c
    share/quenlox/asmtemplate-breakpoints.asm share/quenlox/asmtemplate-breakpoints.inc
    share/quenlox/asmtemplate-breakpoints-gnu.asm share/quenlox/asmtemplate-breakpoints-gnu.inc
    share/quenlox/ctemplate-indexed.h share/quenlox/ctemplate-indexed.c
    share/quenlox/asmtemplate-indexed.asm share/quenlox/asmtemplate-indexed.inc
    share/quenlox/asmtemplate-indexed-gnu.asm share/quenlox/asmtemplate-indexed-gnu.inc
    ${LIBDIR}/cmake/Quenlox/QuenloxConfig.cmake ${LIBDIR}/cmake/Quenlox/QuenloxConfigVersion.cmake
    ${LIBDIR}/cmake/Quenlox/QuenloxTable.cmake)
if(WITH_APP)
  list(APPEND installed bin/quenlox share/quenlox/quenlox.hlp share/applications/quenlox.desktop
       share/icons/hicolor/scalable/apps/quenlox.svg)
endif()
if(IS_DIRECTORY "${SOURCE_DIR}/presets")
  list(APPEND installed share/quenlox/presets/pullup-divider.f)
endif()
foreach(file ${installed})
  if(NOT EXISTS "${root}/${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

set(cli "${root}/bin/quenlox-cli")
execute_process(COMMAND "${cli}" --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version STREQUAL "quenlox-cli ${VERSION}\n")
  fail("--version exited ${status} and printed '${version}', expected 'quenlox-cli ${VERSION}'")
endif()

set(generate "${cli}" generate --coefficients 1.009249522e-3,2.378405444e-4,2.019202697e-7
             --bits 10 --identifier Moved)
execute_process(COMMAND ${generate} --out "${WORK_DIR}/out/Moved"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0)
  fail("the moved quenlox-cli generate exited ${status}: ${problem}")
endif()
file(READ "${WORK_DIR}/out/Moved.h" header)
if(NOT header MATCHES "Moved_Temperature" OR NOT header MATCHES "/\\* installed copy \\*/")
  fail("Moved.h was not made from the installed ctemplate.h:\n${header}")
endif()

# The shipped circuit presets come from the installed folder, and only the presets do.
if(EXISTS "${root}/share/quenlox/presets/CMakeLists.txt")
  fail("presets/CMakeLists.txt was installed with the presets")
endif()
execute_process(COMMAND "${cli}" presets RESULT_VARIABLE status OUTPUT_VARIABLE listing
                ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT listing MATCHES "pullup-divider\t[^\n]+\n  R_PULLUP = 4.7K ohm")
  fail("the moved quenlox-cli presets exited ${status} (${problem}) and printed:\n${listing}")
endif()
execute_process(COMMAND ${generate} --formula pullup-divider --param R_PULLUP=4700
                        --out "${WORK_DIR}/out/Preset"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/out/Preset.c")
  fail("generate --formula pullup-divider from the moved tree exited ${status}: ${problem}")
endif()
file(WRITE "${WORK_DIR}/out/p.quenlox"
     "format = 1\ncharacteristic.coefficients = [1, 2, 3]\nformula.preset = \"pullup-divider\"\n")
execute_process(COMMAND "${cli}" inputs --project "${WORK_DIR}/out/p.quenlox"
                RESULT_VARIABLE status OUTPUT_VARIABLE inputs ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT inputs MATCHES "\n${root}/share/quenlox/presets/pullup-divider.f\n")
  fail("inputs of a project with an installed preset exited ${status} (${problem}):\n${inputs}")
endif()

# Without its data the program names both places it searched; --templates still works.
file(REMOVE_RECURSE "${root}/share/quenlox")
execute_process(COMMAND ${generate} --out "${WORK_DIR}/out/Lost"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
set(expected "The program's templates were not found: looked in \"${root}/bin/\" and \"${root}/share/quenlox/\"\n")
if(NOT status EQUAL 1 OR NOT problem STREQUAL expected)
  fail("without data: exit ${status}, message '${problem}', expected exit 1 and '${expected}'")
endif()
if(EXISTS "${WORK_DIR}/out/Lost.c")
  fail("Lost.c was written without templates")
endif()
execute_process(COMMAND ${generate} --out "${WORK_DIR}/out/Given" --templates "${SOURCE_DIR}/templates"
                RESULT_VARIABLE status ERROR_VARIABLE problem)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK_DIR}/out/Given.c")
  fail("--templates without installed data exited ${status}: ${problem}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
