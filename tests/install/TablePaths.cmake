# quenlox_add_table with awkward paths and identifiers, straight from the build tree (the
# module from the sources, quenlox-cli from the build): a ";" in the folder of the project
# and its data file works with Ninja and stops a Makefile configure naming the path, and an
# identifier that is not a C identifier stops the configure with the command line's message.
#   cmake -DCLI=... -DMODULE=... -DWORK_DIR=... -DFIXTURE_DIR=... -DC_COMPILER=... -P TablePaths.cmake

include("${CMAKE_CURRENT_LIST_DIR}/InstallToPrefix.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(sensors "${WORK_DIR}/src/sens;ors")
file(MAKE_DIRECTORY "${sensors}")
file(COPY "${FIXTURE_DIR}/main.c" DESTINATION "${WORK_DIR}/src")
foreach(name ntc10k.quenlox ntc10k.csv divider.f)
  file(COPY "${FIXTURE_DIR}/sensors/${name}" DESTINATION "${sensors}")
endforeach()
file(WRITE "${WORK_DIR}/src/CMakeLists.txt" "cmake_minimum_required(VERSION 3.22)
project(QuenloxTablePaths LANGUAGES C)
add_executable(Quenlox::quenlox-cli IMPORTED)
set_target_properties(Quenlox::quenlox-cli PROPERTIES IMPORTED_LOCATION \"${CLI}\")
include(\"${MODULE}\")
add_executable(firmware main.c)
quenlox_add_table(firmware PROJECT \"\${PROJECT_FILE}\")
")

# Configures the project for `project` with `generator`; returns the status and the log.
function(configure build generator project)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/src" -B "${build}" -G "${generator}"
                          -DCMAKE_C_COMPILER=${C_COMPILER} "-DPROJECT_FILE=${project}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  string(REGEX REPLACE "[ \n]+" " " log "${log}")
  set(status ${status} PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()

function(build_and_read build expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    fail("the build failed:\n${log}")
  endif()
  execute_process(COMMAND "${build}/firmware" 512 OUTPUT_VARIABLE out)
  if(NOT out MATCHES "${expected}")
    fail("the firmware printed '${out}', expected '${expected}'")
  endif()
endfunction()

find_program(NINJA ninja)
if(NINJA)
  configure("${WORK_DIR}/ninja" Ninja "${sensors}/ntc10k.quenlox")
  if(NOT status EQUAL 0)
    fail("a ';' in the project's folder: configuring with Ninja failed:\n${log}")
  endif()
  build_and_read("${WORK_DIR}/ninja" "temperature=25\\.0")
  # The data file with a ";" in its path is a dependency: a 4.7 kOhm formula reads 43 °C.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  file(READ "${sensors}/divider.f" formula)
  string(REPLACE "R1 = 10000" "R1 = 4700" formula "${formula}")
  file(WRITE "${sensors}/divider.f" "${formula}")
  build_and_read("${WORK_DIR}/ninja" "temperature=43\\.")
endif()

configure("${WORK_DIR}/make" "Unix Makefiles" "${sensors}/ntc10k.quenlox")
if(status EQUAL 0 OR NOT log MATCHES "the project file '[^']*sens;ors/ntc10k.quenlox' contains a ';'")
  fail("a ';' with Unix Makefiles: expected the configure to stop naming the path:\n${log}")
endif()

file(WRITE "${WORK_DIR}/src/bad.quenlox" "format = 1
[characteristic]
coefficients = [1.009249522e-3, 2.378405444e-4, 2.019202697e-7]
[code]
identifier = \"a-b\"
")
configure("${WORK_DIR}/bad" Ninja "${WORK_DIR}/src/bad.quenlox")
if(status EQUAL 0 OR NOT log MATCHES "failed: The identifier 'a-b' is not a C identifier")
  fail("an identifier that is no C identifier: expected the command line's message:\n${log}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
