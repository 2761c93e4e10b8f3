#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_INPUT_NATIVE_WEB_KEYBOARD_EVENT_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_INPUT_NATIVE_WEB_KEYBOARD_EVENT_H_

#include "platform/blink/public/common/input/web_input_event.h"

namespace input {

// A keyboard event on its way through the browser process.
struct NativeWebKeyboardEvent : blink::WebKeyboardEvent {
  // Whether the page must not get the event when nobody handles it.
  bool skip_if_unhandled = false;
};

}  // namespace input

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_INPUT_NATIVE_WEB_KEYBOARD_EVENT_H_
