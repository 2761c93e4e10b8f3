/*
 * Clears the async id stack of the Node.js environment attached to a context; without an
 * environment, nothing happens.
 */
#include "src/bridge/node_uncaught_exception.h"

#include <env-inl.h>

namespace vireo {

void ResetNodeAsyncContextAfterUncaught(v8::Local<v8::Context> context) {
  node::Environment* environment = node::GetCurrentEnvironment(context);
  if (environment) {
    environment->async_hooks()->clear_async_id_stack();
  }
}

}  // namespace vireo
