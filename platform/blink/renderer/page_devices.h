#ifndef PLATFORM_BLINK_RENDERER_PAGE_DEVICES_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DEVICES_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/devices/page_device_service_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// The page's device members of one frame's main world: `navigator.serial`,
// `navigator.usb`, `navigator.hid` and `navigator.bluetooth`. Each call asks
// the browser over the frame's device interface, bound on first use. Lives with
// its frame, on its thread.
class PageDevices {
 public:
  explicit PageDevices(WebLocalFrame* frame);
  PageDevices(const PageDevices&) = delete;
  PageDevices& operator=(const PageDevices&) = delete;
  ~PageDevices();

  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their calls wait for nothing more.
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Calls the page's callback `id` with the answer.
  void Answer(uint32_t id, uint32_t status, const std::string& answer);

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::PageDeviceService> service_;
  v8::Global<v8::Context> context_;
  std::map<uint32_t, v8::Global<v8::Function>> waiting_;
  uint32_t next_id_ = 1;
  // Hold this object for the contexts' functions, which may outlive it.
  std::vector<v8::Global<v8::Object>> cells_;
  base::WeakPtrFactory<PageDevices> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DEVICES_H_
