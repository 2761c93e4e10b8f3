#ifndef SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
#define SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <utility>

#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"

namespace content {
class WebContents;
}

namespace vireo {

// The script object of one engine web contents: at most one per contents,
// made on first use. Lives on the UI thread.
// TODO: the web-contents module's methods, events and script-side set-up.
class WebContentsWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, WebContentsWrapper*>;

  // The wrapper attached to `web_contents`, or null (also for null).
  static WebContentsWrapper* FindFor(content::WebContents* web_contents);
  // Reuses the attached wrapper or makes one; both members null when no
  // script object could be made.
  static Created GetOrCreateFor(v8::Isolate* isolate,
                                content::WebContents* web_contents);

  WebContentsWrapper(const WebContentsWrapper&) = delete;
  WebContentsWrapper& operator=(const WebContentsWrapper&) = delete;
  // Detaches from the contents; the script object reads as destroyed.
  ~WebContentsWrapper() override;

  // Not owned; outlives this object.
  content::WebContents* web_contents() const { return web_contents_; }

  // WrappedObjectBase:
  const char* GetTypeName() override;

 private:
  explicit WebContentsWrapper(content::WebContents* web_contents);

  content::WebContents* const web_contents_;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
