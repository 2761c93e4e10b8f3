#ifndef PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_
#define PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/file_system_access/file_system_access_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// The file-system access members of one frame's main world: the window's
// pickers and the handle classes. A handle holds only the id the browser
// gave it; every call goes to the browser, which resolves the id and
// checks the grants. Lives with its frame, on its thread.
class PageFileSystemAccess {
 public:
  explicit PageFileSystemAccess(WebLocalFrame* frame);
  PageFileSystemAccess(const PageFileSystemAccess&) = delete;
  PageFileSystemAccess& operator=(const PageFileSystemAccess&) = delete;
  ~PageFileSystemAccess();

  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their calls wait for nothing more, and the
  // browser forgets their handles with the pipe.
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  void Answer(uint32_t id,
              uint32_t status,
              std::vector<std::string> values,
              std::vector<uint8_t> data);

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::FileSystemAccessHost> host_;
  v8::Global<v8::Context> context_;
  std::map<uint32_t, v8::Global<v8::Function>> waiting_;
  uint32_t next_id_ = 1;
  std::vector<v8::Global<v8::Object>> cells_;
  base::WeakPtrFactory<PageFileSystemAccess> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_FILE_SYSTEM_ACCESS_H_
