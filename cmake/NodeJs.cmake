# Node.js 18 as a library: from the project's unpacked copy in .deps when
# present, else from the system. Never the headers of another Node version.
set(VIREO_DEPS_DIR "${PROJECT_SOURCE_DIR}/.deps" CACHE PATH "Unpacked dependencies")

set(_node_candidates "${VIREO_DEPS_DIR}/usr" "/usr")
set(NODE_INCLUDE_DIR "")
foreach(prefix IN LISTS _node_candidates)
  set(_header "${prefix}/include/node/node_version.h")
  if(EXISTS "${_header}" AND EXISTS "${prefix}/lib/x86_64-linux-gnu/libnode.so.108")
    file(STRINGS "${_header}" _major REGEX "^#define NODE_MAJOR_VERSION ")
    if(_major MATCHES "NODE_MAJOR_VERSION 18$")
      set(NODE_INCLUDE_DIR "${prefix}/include/node")
      # V8's inspector header ships apart from Node's own headers.
      set(NODE_V8_INSPECTOR_INCLUDE_DIR "${prefix}/include/nodejs/deps/v8/include")
      # Node's own headers, for the few process-wide pieces an embedder that
      # owns the platform must set up itself.
      set(NODE_INTERNAL_INCLUDE_DIR "${prefix}/include/nodejs/src")
      set(NODE_LIBRARY "${prefix}/lib/x86_64-linux-gnu/libnode.so.108")
      break()
    endif()
  endif()
endforeach()
if(NOT NODE_INCLUDE_DIR)
  message(FATAL_ERROR "Node.js 18 headers and libnode.so.108 not found: run scripts/setup")
endif()
message(STATUS "Node.js 18: ${NODE_INCLUDE_DIR}")

find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)

add_library(node::node SHARED IMPORTED)
set_target_properties(node::node PROPERTIES
  IMPORTED_LOCATION "${NODE_LIBRARY}"
  IMPORTED_NO_SONAME OFF)
target_include_directories(node::node INTERFACE "${NODE_INCLUDE_DIR}")
if(NOT EXISTS "${NODE_V8_INSPECTOR_INCLUDE_DIR}/v8-inspector.h")
  message(FATAL_ERROR "V8's inspector header not found: run scripts/setup")
endif()
# After Node's headers, so that V8's other headers come from there.
target_include_directories(node::node INTERFACE "${NODE_V8_INSPECTOR_INCLUDE_DIR}")
target_link_libraries(node::node INTERFACE PkgConfig::LIBUV)
