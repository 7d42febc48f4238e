# varnek_add_plugin(NAME <library name> DSP <static target>)
# Builds the VST 2 shared library from the plug-in's static library plus the
# shared entry, exporting only VSTPluginMain and main.
function(varnek_add_plugin)
  cmake_parse_arguments(P "" "NAME;DSP" "" ${ARGN})
  add_library(${P_NAME} SHARED ${PROJECT_SOURCE_DIR}/platform/vst2/plugin_entry.cpp)
  target_link_libraries(${P_NAME} PRIVATE ${P_DSP})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${P_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
  target_link_options(${P_NAME} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/platform/vst2/exports.map)
  if(NOT VARNEK_SANITIZE AND NOT VARNEK_FUZZ)
    target_link_options(${P_NAME} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
