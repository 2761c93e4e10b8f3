#ifndef SRC_BRIDGE_NODE_RUNTIME_HOST_KIND_H_
#define SRC_BRIDGE_NODE_RUNTIME_HOST_KIND_H_

#include <cstdint>

namespace vireo {

// Which thread a `NodeRuntimeHost` serves; fixed at its creation.
enum class NodeRuntimeKind : int32_t {
  kBrowser = 0,   // The browser's UI thread; libuv's default loop.
  kRenderer = 1,  // A renderer's main thread; the default loop.
  kUtility = 2,   // The utility process's main thread; the default loop.
  kWorker = 3,    // A web worker thread; a loop of the host's own.
};

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_RUNTIME_HOST_KIND_H_
