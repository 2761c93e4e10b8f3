#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_REQUEST_ANSWERS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_REQUEST_ANSWERS_H_

#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/supports_user_data.h"

namespace content {

class WebContents;

// The page's full-screen, pointer-lock and keyboard-lock requests of one
// contents, waiting for the embedder's decision: each kind's waiting
// answers run together when the embedder tells how it decided. User data
// of the contents; UI thread.
class PageRequestAnswers : public base::SupportsUserData::Data {
 public:
  enum class Kind { kFullscreen, kPointerLock, kKeyboardLock };
  using Answer = base::OnceCallback<void(bool granted)>;

  PageRequestAnswers(const PageRequestAnswers&) = delete;
  PageRequestAnswers& operator=(const PageRequestAnswers&) = delete;
  ~PageRequestAnswers() override;

  // Waits for the next decision of `kind` on `contents`.
  static void Await(WebContents* contents, Kind kind, Answer answer);
  // The embedder decided: the waiting answers of `kind` run with `granted`.
  static void Decided(WebContents* contents, Kind kind, bool granted);

 private:
  PageRequestAnswers();

  std::vector<Answer> waiting_[3];
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PAGE_REQUEST_ANSWERS_H_
