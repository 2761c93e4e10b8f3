#ifndef SRC_API_APP_MODULES_CONTENT_TRACING_MODULE_H_
#define SRC_API_APP_MODULES_CONTENT_TRACING_MODULE_H_

#include <v8-container.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

#include <set>
#include <string>

namespace vireo {

// A new array of the set's strings in ascending order.
v8::Local<v8::Array> ConvertStringSetToV8(v8::Isolate* isolate,
                                          const std::set<std::string>& set);

// Registers the content-tracing module of the browser process.
void RegisterContentTracingModule();

}  // namespace vireo

#endif  // SRC_API_APP_MODULES_CONTENT_TRACING_MODULE_H_
