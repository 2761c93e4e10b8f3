#ifndef PLATFORM_BLINK_RENDERER_POST_MESSAGE_SUPPORT_H_
#define PLATFORM_BLINK_RENDERER_POST_MESSAGE_SUPPORT_H_

#include "platform/base/values.h"

namespace blink {

class WebLocalFrame;

// A frame's channel to the plugin it shows (a PDF viewer's): messages go
// as dictionaries. Frames without such a plugin have none. Frame thread.
class PostMessageSupport {
 public:
  virtual ~PostMessageSupport() = default;

  virtual void PostMessage(base::Value::Dict message) = 0;

  // Null for none.
  static PostMessageSupport* FromWebLocalFrame(WebLocalFrame* frame);
  // `support` is not owned and must outlive the frame or be removed
  // (null) first.
  static void SetForWebLocalFrame(WebLocalFrame* frame,
                                  PostMessageSupport* support);
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_POST_MESSAGE_SUPPORT_H_
