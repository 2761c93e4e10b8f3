#ifndef SRC_WINDOW_WINDOW_WRAPPER_H_
#define SRC_WINDOW_WINDOW_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <memory>

#include "src/bridge/constructible_object_base.h"
#include "src/window/host_window.h"

namespace vireo {

// The native side of the script base window class and of the classes
// derived from it: owns the window's `HostWindow`. Lives on the UI thread.
class WindowWrapper : public ConstructibleObjectBase {
 public:
  ~WindowWrapper() override;

  // The window object behind `value`: an object of the base window class or
  // a derived one whose native side is alive; null for any other value.
  static WindowWrapper* FromV8(v8::Isolate* isolate,
                               v8::Local<v8::Value> value);

  HostWindow* host_window() const { return host_window_.get(); }

 protected:
  explicit WindowWrapper(std::unique_ptr<HostWindow> host_window);

 private:
  std::unique_ptr<HostWindow> host_window_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_WRAPPER_H_
