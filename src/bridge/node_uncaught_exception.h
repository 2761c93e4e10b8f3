#ifndef SRC_BRIDGE_NODE_UNCAUGHT_EXCEPTION_H_
#define SRC_BRIDGE_NODE_UNCAUGHT_EXCEPTION_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace vireo {

// After an exception escaped a Node.js callback of a page or worker
// environment (a timer, an I/O callback), Node's own uncaught-exception
// path would reset its async context stack; that path is not taken where
// the engine reports the error, so the stack is reset here. Without it the
// callback's scope finds the stack corrupted and aborts the process.
void ResetNodeAsyncContextAfterUncaught(v8::Local<v8::Context> context);

}  // namespace vireo

#endif  // SRC_BRIDGE_NODE_UNCAUGHT_EXCEPTION_H_
