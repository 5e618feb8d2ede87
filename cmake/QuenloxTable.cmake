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
# path, so `#include "<identifier>.h"` works; the project needs the C language enabled.
# Call it in the folder that defines <target>. Several targets may share one table: called
# again with the same PROJECT, OUTPUT_DIR and TEMPLATES, it adds the same files to the
# other target, and the table is still generated once (by the target quenlox_table_<id>).
# Two tables with one identifier stop the configure step naming both project files.
#
# The command writes only the files whose bytes change and then touches the stamp
# <dir>/<identifier>.stamp, the command's output; the generated files are its byproducts, so
# an unchanged table recompiles nothing and a changed one recompiles what includes it.
# With Ninja the project file and the files it reads may have a ";" in their paths; the
# Makefile generators cannot take one (make reads it as the start of a recipe), nor can
# OUTPUT_DIR and TEMPLATES: the configure step then stops naming the path.

# Stops the configure step for a path with a ";" where it cannot be handed on: in the
# folders (which go into lists of outputs and options), and in any dependency of a Makefile
# generator, where make reads a ";" as the start of a recipe.
function(_quenlox_check_semicolon path what as_dependency)
  if(path MATCHES ";" AND (NOT as_dependency OR CMAKE_GENERATOR MATCHES "Makefiles"))
    message(FATAL_ERROR "quenlox_add_table: the ${what} '${path}' contains a ';', which "
                        "${CMAKE_GENERATOR} cannot take in a path here: rename it"
                        " (Ninja takes it in the paths of the project and the files it reads)")
  endif()
endfunction()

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
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    message(FATAL_ERROR "quenlox_add_table: the table of '${target}' is C source, but this "
                        "project has no C language enabled: add C to project(... LANGUAGES C ...) "
                        "or call enable_language(C)")
  endif()

  get_filename_component(project "${arg_PROJECT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${project}")
    message(FATAL_ERROR "quenlox_add_table: the project file '${project}' does not exist")
  endif()
  _quenlox_check_semicolon("${project}" "project file" TRUE)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/quenlox")
  if(arg_OUTPUT_DIR)
    get_filename_component(out_dir "${arg_OUTPUT_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  _quenlox_check_semicolon("${out_dir}" "output folder" FALSE)
  set(templates "")
  set(templates_option)
  if(arg_TEMPLATES)
    get_filename_component(templates "${arg_TEMPLATES}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    _quenlox_check_semicolon("${templates}" "template folder" FALSE)
    set(templates_option --templates "${templates}")
  endif()

  # The templates inputs lists are those of TEMPLATES when it is given, else the installed ones.
  get_target_property(cli Quenlox::quenlox-cli LOCATION)
  execute_process(COMMAND "${cli}" inputs --project "${project}" ${templates_option}
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    string(STRIP "${problem}" problem)
    message(FATAL_ERROR "quenlox_add_table: quenlox-cli inputs --project ${project} failed: ${problem}")
  endif()
  string(REPLACE ";" "\\;" project_item "${project}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${project_item}")

  # The identifier, then one path per line. A ";" in a path is escaped, so that the list of
  # paths keeps it inside its element; the list is handed on quoted, as one argument, since
  # an unquoted expansion or a list command would split the element there.
  string(REPLACE "\r" "" listing "${listing}")
  string(REGEX REPLACE "\n+$" "" listing "${listing}")
  string(FIND "${listing}" "\n" line_end)
  if(line_end EQUAL -1)
    set(identifier "${listing}")
    set(paths "")
  else()
    string(SUBSTRING "${listing}" 0 ${line_end} identifier)
    math(EXPR paths_start "${line_end} + 1")
    string(SUBSTRING "${listing}" ${paths_start} -1 paths)
  endif()
  if(NOT identifier MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "quenlox_add_table: quenlox-cli inputs gave no identifier for ${project}")
  endif()
  string(REGEX MATCH "[^\n]*;[^\n]*" path_with_semicolon "${paths}")
  _quenlox_check_semicolon("${path_with_semicolon}" "file" TRUE)
  string(REPLACE ";" "\\;" paths "${paths}")
  string(REPLACE "\n" ";" inputs "${paths}")

  set(base "${out_dir}/${identifier}")
  set(outputs "${base}.c" "${base}.h")
  # A project of code.only = "c" reads no assembler template and writes no assembler file.
  if(paths MATCHES "asmtemplate[^/\n]*\\.asm(\n|$)")
    list(APPEND outputs "${base}.asm" "${base}.inc")
  endif()

  set(key "${project}|${out_dir}|${templates}")
  get_property(known_key GLOBAL PROPERTY QUENLOX_TABLE_${identifier})
  if(known_key AND NOT known_key STREQUAL key)
    get_property(known_project GLOBAL PROPERTY QUENLOX_TABLE_${identifier}_PROJECT)
    message(FATAL_ERROR "quenlox_add_table: two tables are named ${identifier}, from "
                        "'${known_project}' and from '${project}': give one of them another "
                        "identifier (a table shared by several targets takes the same PROJECT, "
                        "OUTPUT_DIR and TEMPLATES)")
  endif()
  if(NOT known_key)
    set_property(GLOBAL PROPERTY QUENLOX_TABLE_${identifier} "${key}")
    set_property(GLOBAL PROPERTY QUENLOX_TABLE_${identifier}_PROJECT "${project}")
    file(MAKE_DIRECTORY "${out_dir}")
    set(stamp "${base}.stamp")
    add_custom_command(
      OUTPUT "${stamp}"
      BYPRODUCTS ${outputs}
      COMMAND Quenlox::quenlox-cli generate --project "${project}" --out "${base}" ${templates_option} --quiet
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      DEPENDS "${project_item};${inputs}" "${cli}"
      COMMENT "Generating the lookup table ${identifier} from ${project}"
      VERBATIM)
    add_custom_target(quenlox_table_${identifier} DEPENDS "${stamp}")
  endif()
  add_dependencies(${target} quenlox_table_${identifier})
  target_sources(${target} PRIVATE "${base}.c" "${base}.h")
  if(NOT CMAKE_VERSION VERSION_LESS 3.18)
    set_source_files_properties("${base}.c" "${base}.h" TARGET_DIRECTORY ${target}
                                PROPERTIES GENERATED TRUE)
  else()
    set_source_files_properties("${base}.c" "${base}.h" PROPERTIES GENERATED TRUE)
  endif()
  target_include_directories(${target} PRIVATE "${out_dir}")
  if(arg_ASM)
    list(LENGTH outputs count)
    if(count GREATER 2)
      set(${arg_ASM} "${base}.asm" "${base}.inc" PARENT_SCOPE)
    else()
      set(${arg_ASM} "" PARENT_SCOPE)
    endif()
  endif()
endfunction()
