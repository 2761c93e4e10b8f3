#ifndef SRC_BROWSER_APP_MEDIA_CAPTURE_DISPATCHER_H_
#define SRC_BROWSER_APP_MEDIA_CAPTURE_DISPATCHER_H_

#include "platform/content/public/browser/media_observer.h"

namespace vireo {

// The engine's media observer and the media-device source of permission
// requests. The runtime adds nothing of its own to either. Process-wide,
// made on first use, never destroyed; UI thread.
class AppMediaCaptureDispatcher : public content::MediaObserver,
                                  public content::MediaStreamRequestSource {
 public:
  static AppMediaCaptureDispatcher* Get();

  AppMediaCaptureDispatcher(const AppMediaCaptureDispatcher&) = delete;
  AppMediaCaptureDispatcher& operator=(const AppMediaCaptureDispatcher&) =
      delete;

 private:
  AppMediaCaptureDispatcher() = default;
  ~AppMediaCaptureDispatcher() override = default;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_MEDIA_CAPTURE_DISPATCHER_H_
