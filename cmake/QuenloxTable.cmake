# quenlox_add_table(<target> PROJECT <file> [OUTPUT_DIR <dir>] [TEMPLATES <dir>] [ASM <var>])
#
# Generates the lookup table a Quenlox project file describes and compiles it into <target>.
# At configure time `quenlox-cli inputs --project <file>` names the table's identifier and
# every file the project reads; the build then runs `quenlox-cli generate --project <file>
# --out <dir>/<identifier>` whenever the project file, one of those files, the templates or
# quenlox-cli itself change. A change of the project file re-runs the configure step, so a
# new identifier, data file or formula file is picked up.
#
#   PROJECT     the .quenlox project file (relative: to the current source folder)
#   OUTPUT_DIR  where the four files go (default: <current binary folder>/quenlox; relative:
#               to the current binary folder)
#   TEMPLATES   a folder of the four templates, passed to quenlox-cli as --templates
#               (relative: to the current source folder)
#   ASM         a variable that receives the generated .asm and .inc paths
#
# The generated .c is added to <target>'s sources and the folder of the .h to its include
# path, so `#include "<identifier>.h"` works. Call it in the folder that defines <target>.

function(quenlox_add_table target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROJECT;OUTPUT_DIR;TEMPLATES;ASM" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quenlox_add_table: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "quenlox_add_table: '${target}' is not a target")
  endif()
  if(NOT arg_PROJECT)
    message(FATAL_ERROR "quenlox_add_table: PROJECT <file> is required")
  endif()
  if(NOT TARGET Quenlox::quenlox-cli)
    message(FATAL_ERROR "quenlox_add_table: Quenlox::quenlox-cli is missing; call find_package(Quenlox) first")
  endif()

  get_filename_component(project "${arg_PROJECT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${project}")
    message(FATAL_ERROR "quenlox_add_table: the project file '${project}' does not exist")
  endif()
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/quenlox")
  if(arg_OUTPUT_DIR)
    get_filename_component(out_dir "${arg_OUTPUT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(templates_option)
  set(template_files)
  if(arg_TEMPLATES)
    get_filename_component(templates "${arg_TEMPLATES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(templates_option --templates "${templates}")
    foreach(name ctemplate.h ctemplate.c asmtemplate.asm asmtemplate.inc)
      list(APPEND template_files "${templates}/${name}")
    endforeach()
  endif()

  get_target_property(cli Quenlox::quenlox-cli LOCATION)
  execute_process(COMMAND "${cli}" inputs --project "${project}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    string(STRIP "${problem}" problem)
    message(FATAL_ERROR "quenlox_add_table: quenlox-cli inputs --project ${project} failed: ${problem}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${project}")

  string(REPLACE "\r" "" listing "${listing}")
  string(REGEX REPLACE "\n+$" "" listing "${listing}")
  string(REPLACE "\n" ";" inputs "${listing}")
  list(POP_FRONT inputs identifier)
  if(NOT identifier MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "quenlox_add_table: quenlox-cli inputs gave no identifier for ${project}")
  endif()

  set(base "${out_dir}/${identifier}")
  set(outputs "${base}.c" "${base}.h" "${base}.asm" "${base}.inc")
  file(MAKE_DIRECTORY "${out_dir}")
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND Quenlox::quenlox-cli generate --project "${project}" --out "${base}" ${templates_option}
    DEPENDS "${project}" ${inputs} ${template_files} "${cli}"
    COMMENT "Generating the lookup table ${identifier} from ${project}"
    VERBATIM)
  target_sources(${target} PRIVATE "${base}.c" "${base}.h")
  target_include_directories(${target} PRIVATE "${out_dir}")
  if(arg_ASM)
    set(${arg_ASM} "${base}.asm" "${base}.inc" PARENT_SCOPE)
  endif()
endfunction()
