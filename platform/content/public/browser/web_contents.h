#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_

namespace content {

struct RendererPreferences;

// One page with its frames and navigation history. Lives on the UI thread.
class WebContents {
 public:
  WebContents(const WebContents&) = delete;
  WebContents& operator=(const WebContents&) = delete;
  virtual ~WebContents();

  // The renderer settings of this contents, for the embedder to adjust
  // while the page's preferences are computed. Never null.
  virtual RendererPreferences* GetMutableRendererPrefs() = 0;

 protected:
  WebContents();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
