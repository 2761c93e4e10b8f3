/*
 * Keeps one heap-made dispatcher behind a function-local static, so no destructor runs at exit.
 */
#include "src/browser/app_media_capture_dispatcher.h"

namespace vireo {

// static
AppMediaCaptureDispatcher* AppMediaCaptureDispatcher::Get() {
  static AppMediaCaptureDispatcher* instance = new AppMediaCaptureDispatcher;
  return instance;
}

}  // namespace vireo
