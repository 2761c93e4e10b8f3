#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_STREAM_REQUEST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_STREAM_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/network/url/gurl.h"

namespace content {

// The engine's media-stream types of a request and of its devices.
inline constexpr int32_t kMediaNoService = 0;
inline constexpr int32_t kMediaDeviceAudioCapture = 1;
inline constexpr int32_t kMediaDeviceVideoCapture = 2;
inline constexpr int32_t kMediaTabAudioCapture = 3;
inline constexpr int32_t kMediaTabVideoCapture = 4;
inline constexpr int32_t kMediaDesktopVideoCapture = 5;
inline constexpr int32_t kMediaDesktopAudioCapture = 6;
inline constexpr int32_t kMediaDisplayVideoCapture = 7;
inline constexpr int32_t kMediaDisplayAudioCapture = 8;
inline constexpr int32_t kMediaDisplayVideoCaptureThisTab = 9;
inline constexpr int32_t kMediaDisplayVideoCaptureSet = 10;

// The engine's results of a media request.
inline constexpr int32_t kMediaRequestOk = 0;
inline constexpr int32_t kMediaPermissionDenied = 1;
inline constexpr int32_t kMediaInvalidState = 3;
inline constexpr int32_t kMediaNoHardware = 4;
inline constexpr int32_t kMediaNotSupported = 12;

// How a display-capture device shows its chosen source: the surface kind
// (0 screen, 1 window, 2 browser contents), the cursor mode, the contents'
// handle and the zoom it is captured at, in percent.
struct DisplayMediaInformation {
  int32_t display_surface = 0;
  bool logical_surface = true;
  int32_t cursor = 0;
  struct CaptureHandle {
    std::string origin;
    std::string handle;
  };
  std::optional<CaptureHandle> capture_handle;
  int32_t initial_zoom_level = 100;
};

// A capture device a request may get.
struct MediaStreamDevice {
  int32_t type = kMediaNoService;
  std::string id;
  std::string name;
  std::optional<DisplayMediaInformation> display_media_info;
};
using MediaStreamDevices = std::vector<MediaStreamDevice>;

// Test builds' record of the display-capture devices given to pages, in
// order; read by test controls.
std::vector<MediaStreamDevice>& DisplayMediaJournalForTesting();

// A media capture a page asked for, as the engine sends it.
struct MediaStreamRequest {
  MediaStreamRequest();
  MediaStreamRequest(const MediaStreamRequest&);
  MediaStreamRequest& operator=(const MediaStreamRequest&);
  ~MediaStreamRequest();

  int render_process_id = -1;
  int render_frame_id = -1;
  GURL security_origin;
  int32_t audio_type = kMediaNoService;
  int32_t video_type = kMediaNoService;
  std::vector<std::string> requested_audio_device_ids;
  std::vector<std::string> requested_video_device_ids;
  bool user_gesture = false;
};
// The devices the request gets, and the result.
using MediaResponseCallback =
    base::OnceCallback<void(const MediaStreamDevices& devices, int32_t result)>;

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_MEDIA_STREAM_REQUEST_H_
