# quenlox_add_table in builds, straight from the build tree (the module from the sources,
# quenlox-cli from the build): one table shared by a C and a C++ target is generated once
# and recompiles nothing while its bytes stay the same, with Make and with Ninja; two tables
# with one identifier, a project without C, and TEMPLATES, which replaces the installed
# templates among the dependencies.
#   cmake -DCLI=... -DMODULE=... -DWORK_DIR=... -DFIXTURE_DIR=... -DC_COMPILER=...
#         -DCXX_COMPILER=... -P TableBuilds.cmake

include("${CMAKE_CURRENT_LIST_DIR}/InstallToPrefix.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(src "${WORK_DIR}/src")
file(COPY "${FIXTURE_DIR}/main.c" "${FIXTURE_DIR}/sensors" DESTINATION "${src}")
file(WRITE "${src}/main2.cpp" "// A C++ caller: the header's extern \"C\" lets it link.
#include <cstdio>
#include \"NtcTable.h\"
int main() { std::printf(\"temperature=%.3f\\\\n\", static_cast<double>(NtcTable_Temperature(512))); }
")
get_filename_component(cli_dir "${CLI}" DIRECTORY)
file(MAKE_DIRECTORY "${src}/templates")
foreach(name ctemplate.h ctemplate.c asmtemplate.asm asmtemplate.inc)
  file(COPY "${cli_dir}/${name}" DESTINATION "${src}/templates")
endforeach()
file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.22)
project(QuenloxTableBuilds LANGUAGES \${LANGUAGES})
add_executable(Quenlox::quenlox-cli IMPORTED)
set_target_properties(Quenlox::quenlox-cli PROPERTIES IMPORTED_LOCATION \"${CLI}\")
include(\"${MODULE}\")
add_executable(firmware main.c)
if(CASE STREQUAL \"shared\")
  add_executable(second main2.cpp)
  quenlox_add_table(firmware PROJECT sensors/ntc10k.quenlox)
  quenlox_add_table(second PROJECT sensors/ntc10k.quenlox)
elseif(CASE STREQUAL \"duplicate\")
  add_executable(second main.c)
  quenlox_add_table(firmware PROJECT sensors/ntc10k.quenlox)
  quenlox_add_table(second PROJECT sensors/other.quenlox)
else()
  quenlox_add_table(firmware PROJECT sensors/ntc10k.quenlox TEMPLATES templates)
endif()
")
file(READ "${src}/sensors/ntc10k.quenlox" project_text)
file(WRITE "${src}/sensors/other.quenlox" "${project_text}")

function(configure build generator case languages)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${src}" -B "${build}" -G "${generator}"
                          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                          -DCASE=${case} "-DLANGUAGES=${languages}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  string(REGEX REPLACE "[ \n]+" " " log "${log}")
  set(status ${status} PARENT_SCOPE)
  set(log "${log}" PARENT_SCOPE)
endfunction()

# Builds and counts the generations and the compilations of the table's C source.
function(build step build generations compilations)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --verbose
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    fail("${step}: the build failed:\n${log}")
  endif()
  string(REGEX MATCHALL "quenlox-cli generate --project" generated "${log}")
  string(REGEX MATCHALL "-c [^\n]*NtcTable\\.c" compiled "${log}")
  list(LENGTH generated generated)
  list(LENGTH compiled compiled)
  if(NOT generated EQUAL generations OR NOT compiled EQUAL compilations)
    fail("${step}: ${generated} generations and ${compiled} compilations of the table, expected "
         "${generations} and ${compilations}:\n${log}")
  endif()
endfunction()

function(expect_temperature build program pattern)
  execute_process(COMMAND "${build}/${program}" 512 OUTPUT_VARIABLE out)
  if(NOT out MATCHES "${pattern}")
    fail("${program} printed '${out}', expected '${pattern}'")
  endif()
endfunction()

set(generators "Unix Makefiles")
find_program(NINJA ninja)
if(NINJA)
  list(APPEND generators Ninja)
endif()
set(n 0)
foreach(generator IN LISTS generators)
  math(EXPR n "${n} + 1")
  set(build "${WORK_DIR}/shared${n}")
  file(WRITE "${src}/sensors/divider.f" "R1 = 10000\nK = Rt/(Rt + R1)\nNADC = NADCMax * K\n")
  configure("${build}" "${generator}" shared "C;CXX")
  if(NOT status EQUAL 0)
    fail("${generator}: configuring two targets that share a table failed:\n${log}")
  endif()
  build("${generator}, first build" "${build}" 1 2)
  expect_temperature("${build}" firmware "temperature=25\\.0")
  expect_temperature("${build}" second "temperature=25\\.0")
  build("${generator}, nothing changed" "${build}" 0 0)
  # The formula file is touched but says the same: generated again, nothing recompiled.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  file(TOUCH "${src}/sensors/divider.f")
  build("${generator}, an input touched" "${build}" 1 0)
  build("${generator}, after the touch" "${build}" 0 0)
  edit("${src}/sensors/divider.f" "R1 = 10000" "R1 = 4700")
  build("${generator}, the formula changed" "${build}" 1 2)
  expect_temperature("${build}" second "temperature=43\\.")
endforeach()

configure("${WORK_DIR}/duplicate" "Unix Makefiles" duplicate C)
if(status EQUAL 0 OR NOT log MATCHES "two tables are named NtcTable, from '[^']*/sensors/ntc10k.quenlox' and from '[^']*/sensors/other.quenlox'")
  fail("two tables of one identifier: expected the configure to stop naming both files:\n${log}")
endif()

configure("${WORK_DIR}/no-c" "Unix Makefiles" templates CXX)
if(status EQUAL 0 OR NOT log MATCHES "the table of 'firmware' is C source, but this project has no C language enabled")
  fail("a project without C: expected the configure to stop saying so:\n${log}")
endif()

# With TEMPLATES the build depends on that folder's templates, not on the installed ones.
configure("${WORK_DIR}/templates" "Unix Makefiles" templates C)
if(NOT status EQUAL 0)
  fail("configuring with TEMPLATES failed:\n${log}")
endif()
build("TEMPLATES, first build" "${WORK_DIR}/templates" 1 1)
file(GLOB_RECURSE rules "${WORK_DIR}/templates/CMakeFiles/*.make")
set(all_rules "")
foreach(file IN LISTS rules)
  file(READ "${file}" text)
  string(APPEND all_rules "${text}")
endforeach()
string(FIND "${all_rules}" "${src}/templates/ctemplate.h" own)
string(FIND "${all_rules}" "${cli_dir}/ctemplate.h" installed)
if(own EQUAL -1 OR NOT installed EQUAL -1)
  fail("TEMPLATES: the rules should name ${src}/templates/ctemplate.h and not ${cli_dir}/ctemplate.h")
endif()
edit("${src}/templates/ctemplate.h" "#endif /* %IDENTIFIER_NAME%_H */"
     "#define QUENLOX_TEMPLATE_MARK 3\n#endif /* %IDENTIFIER_NAME%_H */")
build("TEMPLATES, a template changed" "${WORK_DIR}/templates" 1 1)
expect_temperature("${WORK_DIR}/templates" firmware "mark=3")

file(REMOVE_RECURSE "${WORK_DIR}")
