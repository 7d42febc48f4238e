# Images that a plug-in library carries inside itself, and the generator
# that draws them.
include_guard(GLOBAL)

# varnek_embed_resources(TARGET <lib> [PNGS <id>=<file> ...] [BITMAPS <id>=<file> ...])
# Turns the files (PNG-encoded, also the bitmaps) into a generated source
# with their bytes and the table that findResource (platform/gui/
# resource_lookup.h) answers from, and adds it to that one target (for a
# static library: to each target that links it, such as the plug-in's
# shared library and its tests; link one such library per target). Files may
# be outputs of the build (e.g. of varnek_generate_artwork); relative paths
# are taken from the calling folder.
function(varnek_embed_resources)
  cmake_parse_arguments(R "" "TARGET" "PNGS;BITMAPS" ${ARGN})
  if(NOT R_TARGET)
    message(FATAL_ERROR "varnek_embed_resources: TARGET missing")
  endif()
  set(entries "")
  set(files "")
  foreach(kind PNGS BITMAPS)
    foreach(item IN LISTS R_${kind})
      if(NOT item MATCHES "^([0-9]+)=(.+)$")
        message(FATAL_ERROR "varnek_embed_resources: '${item}' is not <id>=<file>")
      endif()
      set(id ${CMAKE_MATCH_1})
      cmake_path(ABSOLUTE_PATH CMAKE_MATCH_2 BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE file)
      string(APPEND entries "${kind}|${id}|${file}^")
      list(APPEND files ${file})
    endforeach()
  endforeach()
  # Variables of the including folder do not reach callers elsewhere.
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_resources.cmake)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${out}" "-DENTRIES=${entries}" -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Embedding the images of ${R_TARGET}"
    VERBATIM)
  # A static library would archive the table where no link looks for it
  # (the toolkit's weak default wins); so it is compiled into each target
  # that links the static library instead.
  get_target_property(type ${R_TARGET} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_sources(${R_TARGET} INTERFACE ${out})
    # Consumers in other folders see the file as generated, but only a
    # target here makes the rule that writes it.
    add_custom_target(${R_TARGET}_resources DEPENDS ${out})
    add_dependencies(${R_TARGET} ${R_TARGET}_resources)
  else()
    target_sources(${R_TARGET} PRIVATE ${out})
  endif()
endfunction()

# varnek_generate_artwork(SET <name> OUTPUT_DIR <dir> FILES <file> ...)
# Runs the artwork generator for one set of images; FILES names what the set
# writes (tools/artwork lists it with --list <name>). Returns nothing: use
# <dir>/<file> in varnek_embed_resources.
function(varnek_generate_artwork)
  cmake_parse_arguments(A "" "SET;OUTPUT_DIR" "FILES" ${ARGN})
  set(outputs "")
  foreach(f IN LISTS A_FILES)
    list(APPEND outputs ${A_OUTPUT_DIR}/${f})
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
    COMMAND varnek_artwork ${A_SET} ${A_OUTPUT_DIR}
    DEPENDS varnek_artwork
    COMMENT "Drawing the ${A_SET} artwork"
    VERBATIM)
  add_custom_target(artwork_${A_SET} DEPENDS ${outputs})
endfunction()
