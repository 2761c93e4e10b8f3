#ifndef PLATFORM_BLINK_PUBLIC_WEB_WEB_CONTENT_SETTINGS_CLIENT_H_
#define PLATFORM_BLINK_PUBLIC_WEB_WEB_CONTENT_SETTINGS_CLIENT_H_

namespace blink {

// The embedder's say on what a frame's page may do, asked before the
// engine sends the request on.
class WebContentSettingsClient {
 public:
  virtual ~WebContentSettingsClient() = default;
  // Writing text to the clipboard.
  virtual bool AllowWriteToClipboard() { return true; }
  // Reading text from the clipboard, once the page had its activation.
  virtual bool AllowReadFromClipboard() { return true; }
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_WEB_WEB_CONTENT_SETTINGS_CLIENT_H_
