#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_DEVICES_CONTROLLER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_DEVICES_CONTROLLER_H_

#include "platform/content/public/browser/media_stream_request.h"

namespace content {

class MediaStreamRequestSource;

// The engine's choice of capture devices for a granted camera or
// microphone request, over the machine's devices. No hardware is here:
// the list is empty unless test controls fill it. Process-wide; UI thread.
class MediaDevicesController {
 public:
  static MediaDevicesController* GetInstance();

  MediaDevicesController(const MediaDevicesController&) = delete;
  MediaDevicesController& operator=(const MediaDevicesController&) = delete;

  const MediaStreamDevices& devices() const { return devices_; }
  // Test controls: the machine's devices from now on.
  void SetDevicesForTesting(MediaStreamDevices devices);

  // Answers `request` with, per kind asked, the device of the first id it
  // names among the devices, else the first device of that kind; no
  // hardware when a kind has none. `source` is the embedder's.
  void ProcessRequest(const MediaStreamRequest& request,
                      MediaStreamRequestSource* source,
                      MediaResponseCallback callback);

 private:
  MediaDevicesController();
  ~MediaDevicesController();

  MediaStreamDevices devices_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_DEVICES_CONTROLLER_H_
