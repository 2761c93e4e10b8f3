#ifndef SRC_CONTENTS_PAGE_DIALOG_SERVICE_H_
#define SRC_CONTENTS_PAGE_DIALOG_SERVICE_H_

#include <string>

#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/javascript_dialog_manager.h"

namespace content {
class WebContents;
}  // namespace content

namespace vireo {

// The dialog service of one web contents: the road of its pages' alert,
// confirm and prompt. No application hook shows them yet, so each answers
// as a dialog nobody could show: dismissed (alert returns, confirm is
// false, prompt null), in a task of its own. Stateless; the contents
// carries it as user data.
class PageDialogService : public content::JavaScriptDialogManager,
                          public base::SupportsUserData::Data {
 public:
  // The contents' service, made on the first request.
  static PageDialogService* GetOrCreate(content::WebContents* web_contents);

  PageDialogService() = default;
  PageDialogService(const PageDialogService&) = delete;
  PageDialogService& operator=(const PageDialogService&) = delete;
  ~PageDialogService() override = default;

  // content::JavaScriptDialogManager:
  void RunJavaScriptDialog(content::WebContents* web_contents,
                           content::RenderFrameHost* frame,
                           content::JavaScriptDialogType type,
                           const std::u16string& message,
                           const std::u16string& default_prompt,
                           DialogClosedCallback callback,
                           bool* did_suppress_message) override;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_PAGE_DIALOG_SERVICE_H_
