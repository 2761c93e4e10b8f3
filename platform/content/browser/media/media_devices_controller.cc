/*
 * Answers requests for microphones and cameras from a device list that a test supplies.
 * ProcessRequest picks one device for each capture type asked for, audio before video, and runs
 * the callback before it returns, with either all the devices or an error. The one shared
 * controller keeps the list between requests.
 */
#include "platform/content/public/browser/media_devices_controller.h"

#include <utility>
#include <vector>

namespace content {

MediaStreamRequest::MediaStreamRequest() = default;
MediaStreamRequest::MediaStreamRequest(const MediaStreamRequest&) = default;
MediaStreamRequest& MediaStreamRequest::operator=(const MediaStreamRequest&) =
    default;
MediaStreamRequest::~MediaStreamRequest() = default;

// Allocated once and never freed, so the returned reference stays valid until the process ends.
std::vector<MediaStreamDevice>& DisplayMediaJournalForTesting() {
  static std::vector<MediaStreamDevice>* const journal =
      new std::vector<MediaStreamDevice>();
  return *journal;
}

namespace {

// The device of `type` the request gets: the one the first requested id
// names, else the first of its type; null when there is none.
const MediaStreamDevice* Pick(const MediaStreamDevices& devices,
                              int32_t type,
                              const std::vector<std::string>& requested) {
  // Only the front id counts. With cameras "a" and "b", a request for "x" then "b" gets "a": "x"
  // matches nothing, and the fallback takes the first camera.
  if (!requested.empty()) {
    for (const MediaStreamDevice& device : devices) {
      if (device.type == type && device.id == requested.front()) {
        return &device;
      }
    }
  }
  for (const MediaStreamDevice& device : devices) {
    if (device.type == type) {
      return &device;
    }
  }
  return nullptr;
}

}  // namespace

// static
MediaDevicesController* MediaDevicesController::GetInstance() {
  // Never destroyed: answers may come until the process ends.
  static MediaDevicesController* const instance = new MediaDevicesController();
  return instance;
}

MediaDevicesController::MediaDevicesController() = default;
MediaDevicesController::~MediaDevicesController() = default;

// Replaces the whole list, and pointers returned by Pick die with the old one; ProcessRequest
// copies the device before anything else can run.
void MediaDevicesController::SetDevicesForTesting(MediaStreamDevices devices) {
  devices_ = std::move(devices);
}

void MediaDevicesController::ProcessRequest(
    const MediaStreamRequest& request,
    MediaStreamRequestSource* /*source*/,
    MediaResponseCallback callback) {
  MediaStreamDevices chosen;
  for (const auto& [type, requested] :
       {std::pair(request.audio_type, &request.requested_audio_device_ids),
        std::pair(request.video_type, &request.requested_video_device_ids)}) {
    // Types other than the two captures are passed over without an error.
    if (type != kMediaDeviceAudioCapture && type != kMediaDeviceVideoCapture) {
      continue;
    }
    const MediaStreamDevice* device = Pick(devices_, type, *requested);
    if (!device) {
      // One missing device refuses the whole request: a found microphone is not granted when the
      // camera asked for is absent. Returning here keeps the callback to a single run.
      std::move(callback).Run({}, kMediaNoHardware);
      return;
    }
    chosen.push_back(*device);
  }
  // Nothing is chosen when neither type was a capture type, and that too is answered as no
  // hardware.
  std::move(callback).Run(chosen,
                          chosen.empty() ? kMediaNoHardware : kMediaRequestOk);
}

}  // namespace content
