# Builds a firmware-like CMake project against an installed Quenlox and checks that its table
# is regenerated when the project file, its data file, its formula file or a template changes,
# and only then.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONFIG=... -DFIXTURE_DIR=... -DGENERATOR=...
#         -DC_COMPILER=... -P FirmwareTable.cmake

include("${CMAKE_CURRENT_LIST_DIR}/InstallToPrefix.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
install_build_to("${WORK_DIR}/prefix")
file(COPY "${FIXTURE_DIR}/" DESTINATION "${WORK_DIR}/src")
set(sensors "${WORK_DIR}/src/sensors")
set(build "${WORK_DIR}/build")

execute_process(COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/src" -B "${build}" -G "${GENERATOR}"
                        -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  fail("configuring the firmware project failed:\n${log}")
endif()

# Builds, and checks whether the table was generated and what the firmware reads at code 512:
# with the divider of R1 = Rt, a 10 kOhm NTC reads 25 °C there.
function(build_and_check step generated size low high mark)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    fail("${step}: the build failed:\n${log}")
  endif()
  string(FIND "${log}" "Generating the lookup table NtcTable" at)
  if(generated AND at EQUAL -1)
    fail("${step}: the table was not regenerated:\n${log}")
  elseif(NOT generated AND NOT at EQUAL -1)
    fail("${step}: the table was regenerated though nothing changed:\n${log}")
  endif()
  execute_process(COMMAND "${build}/firmware" 512 RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT out MATCHES "size=([0-9]+) step=[^ ]+ mark=([0-9]+) temperature=([-0-9.]+)")
    fail("${step}: the firmware printed '${out}' (exit ${status})")
  endif()
  set(t ${CMAKE_MATCH_3})
  if(NOT CMAKE_MATCH_1 EQUAL size OR NOT CMAKE_MATCH_2 EQUAL mark OR t LESS low OR t GREATER high)
    fail("${step}: the firmware printed '${out}', expected size=${size} mark=${mark} "
         "and a temperature in [${low}, ${high}]")
  endif()
endfunction()

build_and_check("first build" TRUE 11 24.5 25.5 0)
build_and_check("nothing changed" FALSE 11 24.5 25.5 0)

# A 20 kOhm part and a finer step: the project file now reads another data file.
edit("${sensors}/ntc10k.quenlox" "data_file = \"ntc10k.csv\"" "data_file = \"ntc20k.csv\"")
edit("${sensors}/ntc10k.quenlox" "step = 10" "step = 5")
build_and_check("project file" TRUE 21 40 43 0)

# The new data file is a dependency now: make it a 10 kOhm part again.
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
file(READ "${sensors}/ntc10k.csv" data)
file(WRITE "${sensors}/ntc20k.csv" "${data}")
build_and_check("data file" TRUE 21 24.5 25.5 0)

# R1 = 4.7 kOhm: code 512 lies where the NTC has 4.7 kOhm, near 43 °C.
edit("${sensors}/divider.f" "R1 = 10000" "R1 = 4700")
build_and_check("formula file" TRUE 21 42 44.5 0)

edit("${WORK_DIR}/prefix/share/quenlox/ctemplate.h" "#endif /* %IDENTIFIER_NAME%_H */"
     "#define QUENLOX_TEMPLATE_MARK 2\n#endif /* %IDENTIFIER_NAME%_H */")
build_and_check("template" TRUE 21 42 44.5 2)

file(REMOVE_RECURSE "${WORK_DIR}")
