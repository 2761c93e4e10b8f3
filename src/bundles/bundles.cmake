# The runtime's nine script bundles, embedded into vireo_bridge at build
# time as one-byte texts (see src/bridge/script_bundles.h). Each entry is
# the bundle's file name and its symbol in the generated source.
set(_bundles_dir "${PROJECT_SOURCE_DIR}/src/bundles")
set(_bundles_out "${PROJECT_BINARY_DIR}/gen/src/bundles")
set(_bundles
  browser_main_startup
  renderer_node_bootstrap
  worker_node_start
  sandboxed_renderer_bootstrap
  isolated_world_bridge
  utility_node_bootstrap
  script_runtime_start
  common_api_registry
  service_worker_preload)

set(_bundle_sources "")
foreach(name IN LISTS _bundles)
  set(input "${_bundles_dir}/${name}.js")
  set(output "${_bundles_out}/${name}_js.cc")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output}
            -DSYMBOL=${name} -DSOURCE_NAME=src/bundles/${name}.js
            -P "${_bundles_dir}/embed_bundle_text.cmake"
    DEPENDS "${input}" "${_bundles_dir}/embed_bundle_text.cmake"
    COMMENT "Embedding script bundle ${name}.js"
    VERBATIM)
  list(APPEND _bundle_sources "${output}")
endforeach()

set(_bundle_ids_stamp "${_bundles_out}/bundle_ids_checked.stamp")
add_custom_command(
  OUTPUT "${_bundle_ids_stamp}"
  COMMAND "${CMAKE_COMMAND}"
          -DHEADER=${PROJECT_SOURCE_DIR}/src/bridge/script_bundles.h
          -DNODE_LIBRARY=${NODE_LIBRARY} -DSTAMP=${_bundle_ids_stamp}
          -P "${_bundles_dir}/check_bundle_ids.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/src/bridge/script_bundles.h"
          "${NODE_LIBRARY}" "${_bundles_dir}/check_bundle_ids.cmake"
  COMMENT "Checking script bundle ids against Node.js built-in ids"
  VERBATIM)

target_sources(vireo_bridge PRIVATE ${_bundle_sources} "${_bundle_ids_stamp}")
