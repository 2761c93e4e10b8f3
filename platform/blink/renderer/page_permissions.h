#ifndef PLATFORM_BLINK_RENDERER_PAGE_PERMISSIONS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_PERMISSIONS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/permissions/page_permission_service_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// The page's permission-gated members of each world of one frame:
// `navigator.permissions.query`, `navigator.clipboard`'s text,
// `navigator.requestMIDIAccess`, `navigator.keyboard.lock`,
// `navigator.mediaDevices.getUserMedia`, and the
// elements' `requestFullscreen` and `requestPointerLock`. Each asks the
// browser over the frame's permission interface, bound on first use;
// refusals reject with the standard exceptions. Lives with its frame, on
// its thread.
class PagePermissions {
 public:
  explicit PagePermissions(WebLocalFrame* frame);
  PagePermissions(const PagePermissions&) = delete;
  PagePermissions& operator=(const PagePermissions&) = delete;
  ~PagePermissions();

  // Once per world of the document.
  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their calls wait for nothing more.
  void Reset();

  // Writes `text` to the clipboard as `navigator.clipboard.writeText`
  // does, answering nothing (the editing commands' copy and cut).
  void WriteClipboardText(const std::string& text);

 private:
  enum class Call {
    kRequest,
    kQuery,
    kReadText,
    kWriteText,
    kMedia,
    kEnumerateDevices,
    kExitFullscreen,
    // Answered at once: the frame's activation as two bits.
    kUserActivation,
    kEstimateStorage,
  };

  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  bool EnsureService();
  // Calls the page's callback `id` with the answer.
  void Answer(uint32_t id, uint32_t status, const std::string& text);

  // A call's callback, answered in the world that made it.
  struct Waiting {
    v8::Global<v8::Function> callback;
    v8::Global<v8::Context> context;
  };

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::PagePermissionService> service_;
  std::map<uint32_t, Waiting> waiting_;
  uint32_t next_id_ = 1;
  // Hold this object for the contexts' functions, which may outlive it.
  std::vector<v8::Global<v8::Object>> cells_;
  base::WeakPtrFactory<PagePermissions> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_PERMISSIONS_H_
