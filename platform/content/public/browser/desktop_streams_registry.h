#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DESKTOP_STREAMS_REGISTRY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DESKTOP_STREAMS_REGISTRY_H_

#include <map>
#include <string>

#include "platform/content/browser/media/desktop_capture.h"
#include "platform/network/url/origin.h"

namespace content {

// Capture sources handed to one requesting frame: each registration gives
// an unguessable id that only that frame, showing that origin, can turn
// into its source, once. Registrations are journalled. UI thread only.
class DesktopStreamsRegistry {
 public:
  enum class Type { kScreenStream = 0, kTabStream = 1 };

  static DesktopStreamsRegistry* GetInstance();

  DesktopStreamsRegistry();
  DesktopStreamsRegistry(const DesktopStreamsRegistry&) = delete;
  DesktopStreamsRegistry& operator=(const DesktopStreamsRegistry&) = delete;
  ~DesktopStreamsRegistry();

  // The id under which the requester may use `source` (Base64 of 16
  // random bytes).
  std::string RegisterStream(int render_process_id,
                             int render_frame_id,
                             const url::Origin& origin,
                             const DesktopMediaID& source,
                             Type type);
  // The source `id` names when the same frame, origin and type ask, taken
  // out of the registry; TYPE_NONE for anything else.
  DesktopMediaID RequestMediaForStreamId(const std::string& id,
                                         int render_process_id,
                                         int render_frame_id,
                                         const url::Origin& origin,
                                         Type type);

 private:
  struct Approved {
    int render_process_id = -1;
    int render_frame_id = -1;
    url::Origin origin;
    DesktopMediaID source;
    Type type = Type::kScreenStream;
  };
  std::map<std::string, Approved> approved_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DESKTOP_STREAMS_REGISTRY_H_
