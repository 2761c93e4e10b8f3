#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_JAVASCRIPT_DIALOG_MANAGER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_JAVASCRIPT_DIALOG_MANAGER_H_

#include <string>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/dialogs/javascript_dialog_ipc.h"

namespace content {

class RenderFrameHost;
class WebContents;

using JavaScriptDialogType = blink::mojom::JavaScriptDialogType;

// Runs the simple dialogs (alert, confirm, prompt) of a contents' pages;
// the contents' delegate hands it out. Runs on the UI thread and never
// blocks it: the page's renderer waits for the callback.
class JavaScriptDialogManager {
 public:
  // `success`: the user accepted (OK); `user_input`: the prompt's text.
  using DialogClosedCallback =
      base::OnceCallback<void(bool success, const std::u16string& user_input)>;

  virtual ~JavaScriptDialogManager() = default;

  // Runs `callback` once, later or at once. `did_suppress_message` is set
  // when the dialog was not shown.
  virtual void RunJavaScriptDialog(WebContents* web_contents,
                                   RenderFrameHost* frame,
                                   JavaScriptDialogType type,
                                   const std::u16string& message,
                                   const std::u16string& default_prompt,
                                   DialogClosedCallback callback,
                                   bool* did_suppress_message) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_JAVASCRIPT_DIALOG_MANAGER_H_
