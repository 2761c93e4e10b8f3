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

# Their V8 code caches, made at build time (tools/code_cache): each bundle
# compiled as the function it runs as, with the parameters its callers give.
# A bundle run with other parameters compiles from source.
set(_bundle_caches "${_bundles_out}/bundle_code_caches.cc")
set(_bundle_cache_entries "")
set(_bundle_cache_inputs "")
foreach(entry IN ITEMS
    "browser_main_startup|vireo/browser/main_startup|process,require,common"
    "renderer_node_bootstrap|vireo/renderer/node_bootstrap|process,require,common"
    "worker_node_start|vireo/worker/node_start|process,require,common"
    "utility_node_bootstrap|vireo/utility/node_bootstrap|process,require,common"
    "common_api_registry|vireo/common/api_registry|process,require"
    "sandboxed_renderer_bootstrap|vireo/sandboxed_renderer/bootstrap|binding"
    "service_worker_preload|vireo/service_worker/preload|binding"
    "isolated_world_bridge|vireo/isolated_world/bridge|guestHelper")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 id)
  list(GET parts 2 parameters)
  list(APPEND _bundle_cache_entries function "${id}"
       "${_bundles_dir}/${file}.js" "${parameters}")
  list(APPEND _bundle_cache_inputs "${_bundles_dir}/${file}.js")
endforeach()
vireo_code_cache_source("${_bundle_caches}" vireo_bundle_code_caches
  ENTRIES ${_bundle_cache_entries}
  DEPENDS ${_bundle_cache_inputs})
target_sources(vireo_bridge PRIVATE "${_bundle_caches}")
