# Shared by the install tests' scripts: fail(...) ends the script with the joined message;
# install_build_to(PREFIX) installs BUILD_DIR (configuration CONFIG, when given) into PREFIX.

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
