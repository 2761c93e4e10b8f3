#ifndef SRC_BROWSER_DISPLAY_MEDIA_INFORMATION_H_
#define SRC_BROWSER_DISPLAY_MEDIA_INFORMATION_H_

#include "platform/content/browser/media/desktop_capture.h"
#include "platform/content/public/browser/media_stream_request.h"

namespace content {
class RenderFrameHost;
}

namespace vireo {

// How a display-capture device describes the source a handler chose for
// `capturer`: the surface kind, cursor mode, the contents' zoom and, for a
// contents whose configuration allows it, its capture handle. UI thread.
content::DisplayMediaInformation MakeDisplayMediaInformation(
    content::RenderFrameHost* capturer,
    const content::DesktopMediaID& source);

}  // namespace vireo

#endif  // SRC_BROWSER_DISPLAY_MEDIA_INFORMATION_H_
