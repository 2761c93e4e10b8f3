/*
 * Keeps one process-wide table from frames to their message channels, where setting null removes
 * the frame's entry.
 */
#include "platform/blink/renderer/post_message_support.h"

#include <map>

#include "platform/base/no_destructor.h"

namespace blink {
namespace {

// Frames live on the renderer's main thread.
std::map<WebLocalFrame*, PostMessageSupport*>& Supports() {
  static base::NoDestructor<std::map<WebLocalFrame*, PostMessageSupport*>>
      supports;
  return *supports;
}

}  // namespace

// static
PostMessageSupport* PostMessageSupport::FromWebLocalFrame(
    WebLocalFrame* frame) {
  // Looks up with `find`, since indexing the map would leave a null entry for each frame merely
  // asked about.
  auto found = Supports().find(frame);
  return found != Supports().end() ? found->second : nullptr;
}

// static
void PostMessageSupport::SetForWebLocalFrame(WebLocalFrame* frame,
                                             PostMessageSupport* support) {
  if (support) {
    Supports()[frame] = support;
  } else {
    Supports().erase(frame);
  }
}

}  // namespace blink
