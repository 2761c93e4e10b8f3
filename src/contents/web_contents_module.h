#ifndef SRC_CONTENTS_WEB_CONTENTS_MODULE_H_
#define SRC_CONTENTS_WEB_CONTENTS_MODULE_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vireo {

class FrameWrapper;
class WebContentsWrapper;

// The module's lookups of existing web contents; each answers the pair
// (script object, wrapper), both empty when nothing is found. UI thread.
namespace web_contents_module {

using Handle = std::pair<v8::Local<v8::Object>, WebContentsWrapper*>;

Handle FromId(v8::Isolate* isolate, int32_t id);
// The contents that holds the frame; empty once its frame is gone.
Handle FromFrame(v8::Isolate* isolate, FrameWrapper* frame);
// The contents the developer-tools target with `id` inspects.
Handle FromDevToolsTargetId(v8::Isolate* isolate, const std::string& id);
// Every live wrapper, in the id map's order; a wrapper destroyed during
// the walk is left out.
std::vector<Handle> GetAll(v8::Isolate* isolate);

}  // namespace web_contents_module

// The module's exports, in this order: the class, then the lookups by id,
// by frame and by developer-tools target id, then the list of all.
void FillWebContentsModuleExports(v8::Isolate* isolate,
                                  v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> exports);

// Registers the web-contents module; once per process, before Node.js
// starts.
void RegisterWebContentsModule();

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_MODULE_H_
