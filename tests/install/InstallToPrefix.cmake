# Shared by the install tests' scripts: fail(...) ends the script with the joined message;
# install_build_to(PREFIX) installs BUILD_DIR (configuration CONFIG, when given) into PREFIX;
# edit(FILE FROM TO) replaces a text of a fixture, a visible second later.

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

function(install_build_to prefix)
  set(config_option)
  if(CONFIG)
    set(config_option --config "${CONFIG}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                          ${config_option}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    fail("cmake --install failed: ${problem}")
  endif()
endfunction()

# Ninja and make compare modification times: let every edit be visibly newer.
function(edit file from to)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
  file(READ "${file}" text)
  string(REPLACE "${from}" "${to}" changed "${text}")
  if(changed STREQUAL text)
    fail("the fixture ${file} has no '${from}'")
  endif()
  file(WRITE "${file}" "${changed}")
endfunction()
