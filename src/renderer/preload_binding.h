#ifndef SRC_RENDERER_PRELOAD_BINDING_H_
#define SRC_RENDERER_PRELOAD_BINDING_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

class ProcessCpuMetrics;

// Gives `binding` the members of the preload bootstrap that runs without
// Node.js (a sandboxed page's runtime context, a service worker's preload
// realm): native modules, script compilation and the small process object,
// without its kind, which it answers. `process_metrics` outlives the
// binding. The context's thread.
v8::Local<v8::Object> AddPreloadBindingMembers(
    v8::Local<v8::Object> binding,
    v8::Local<v8::Context> context,
    ProcessCpuMetrics* process_metrics);

}  // namespace vireo

#endif  // SRC_RENDERER_PRELOAD_BINDING_H_
