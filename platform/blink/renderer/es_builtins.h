#ifndef PLATFORM_BLINK_RENDERER_ES_BUILTINS_H_
#define PLATFORM_BLINK_RENDERER_ES_BUILTINS_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// The language's newer built-ins the engine lacks (array copies, grouping,
// `Promise.withResolvers`, `Array.fromAsync`, set methods, well-formed
// strings), installed in a page or worker world before its scripts run.
void InstallEsBuiltins(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_ES_BUILTINS_H_
