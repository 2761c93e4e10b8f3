#ifndef PLATFORM_BLINK_RENDERER_SCRIPT_MEMBERS_H_
#define PLATFORM_BLINK_RENDERER_SCRIPT_MEMBERS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <string_view>
#include <vector>

namespace blink {

// Members a page's world gets from a script of the engine's own: `source`
// evaluates to a maker called with one native function, `run`, whose data
// is a cell holding `owner` (read back with `OwnerOfCell`). The cell joins
// `cells`; false when anything failed. Needs the context entered. A
// non-empty `extra` is the maker's second argument.
bool InstallScriptMembers(v8::Local<v8::Context> context,
                          void* owner,
                          v8::FunctionCallback run,
                          std::string_view source,
                          std::vector<v8::Global<v8::Object>>* cells,
                          v8::Local<v8::Value> extra = v8::Local<v8::Value>());
// The owner a native function's cell holds; null once its cells were
// cleared.
void* OwnerOfCell(const v8::FunctionCallbackInfo<v8::Value>& info);
// Empties `cells`, so that functions made before no longer reach their
// owner.
void ClearScriptMemberCells(v8::Isolate* isolate,
                            std::vector<v8::Global<v8::Object>>* cells);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SCRIPT_MEMBERS_H_
