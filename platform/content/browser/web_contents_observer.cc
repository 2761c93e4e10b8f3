/*
 * Keeps an observer in the list of at most one contents, joining and leaving through Observe().
 */
#include "platform/content/public/browser/web_contents_observer.h"

#include "platform/content/public/browser/web_contents.h"

namespace content {

WebContentsObserver::WebContentsObserver(WebContents* web_contents) {
  Observe(web_contents);
}

WebContentsObserver::~WebContentsObserver() {
  // Without this the contents' list would keep a pointer to a destroyed observer.
  Observe(nullptr);
}

void WebContentsObserver::Observe(WebContents* web_contents) {
  // Observing the same contents again adds no second entry.
  if (web_contents == web_contents_) {
    return;
  }
  if (web_contents_) {
    web_contents_->observers_.RemoveObserver(this);
  }
  web_contents_ = web_contents;
  if (web_contents_) {
    web_contents_->observers_.AddObserver(this);
  }
}

}  // namespace content
