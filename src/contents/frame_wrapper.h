#ifndef SRC_CONTENTS_FRAME_WRAPPER_H_
#define SRC_CONTENTS_FRAME_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string_view>
#include <utility>

#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"

namespace content {
class RenderFrameHost;
}

namespace vireo {

// The main-side script object of one frame, kept by the frame's routing
// identity, not by pointer: it outlives the frame and then finds no host.
// Lives on the UI thread.
// TODO: the frame module's methods and messaging.
class FrameWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, FrameWrapper*>;

  // Empty for a null host; reuses the frame's wrapper, else makes one.
  static Created GetOrCreateFor(v8::Isolate* isolate,
                                content::RenderFrameHost* frame_host);

  FrameWrapper(const FrameWrapper&) = delete;
  FrameWrapper& operator=(const FrameWrapper&) = delete;
  ~FrameWrapper() override;

  // Null once the frame is gone.
  content::RenderFrameHost* LiveFrameHost() const;

  // WrappedObjectBase:
  const char* GetTypeName() override;

 private:
  FrameWrapper(int render_process_id, int routing_id);

  const int render_process_id_;
  const int routing_id_;
};

// Defines `name` on `object` as a property computed on its first read: the
// frame object of the frame with these ids, or null once it is gone. The
// frame is kept by its ids, not by pointer.
bool SetLazyFrameProperty(v8::Isolate* isolate,
                          v8::Local<v8::Object> object,
                          std::string_view name,
                          int render_process_id,
                          int routing_id);

}  // namespace vireo

#endif  // SRC_CONTENTS_FRAME_WRAPPER_H_
