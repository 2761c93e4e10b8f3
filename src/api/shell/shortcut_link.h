#ifndef SRC_API_SHELL_SHORTCUT_LINK_H_
#define SRC_API_SHELL_SHORTCUT_LINK_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/base/files/file_path.h"
#include "platform/win/rpc.h"
#include "platform/win/shortcut.h"

namespace gin {
class Arguments;
}  // namespace gin

namespace vireo {

// "" and "create" give create-always, "replace" replace-existing, "update"
// update-existing; any other value fails.
bool ConvertToShortcutOperation(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                base::win::ShortcutOperation* out);

// A class id text, braced or not; fails for an empty or malformed one.
bool ConvertToClsid(v8::Isolate* isolate,
                    v8::Local<v8::Value> value,
                    GUID* out);
// The braced text of `clsid`, or "" for the all-zero id.
v8::Local<v8::Value> ConvertClsidToV8(v8::Isolate* isolate, const GUID& clsid);

// The shell module's shortcut functions; both block the calling script's
// thread for the file work.
// (path, optional operation, options object): the writer's result; throws
// the argument error and answers false for a missing options object.
bool WriteShortcutLink(const base::FilePath& path, gin::Arguments* args);
// (path): the shortcut's properties, or null after a thrown Error.
v8::Local<v8::Value> ReadShortcutLink(gin::Arguments* args,
                                      const base::FilePath& path);

}  // namespace vireo

#endif  // SRC_API_SHELL_SHORTCUT_LINK_H_
