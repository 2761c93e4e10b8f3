// A sandboxed document's refusals, told in its console in the words
// browsers use. The browser refuses the same by its own flags.

#include <string>

#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

// True means the popup is refused and the console has been told; false leaves no message. Nothing
// here stops the opening itself, so the caller has to act on the answer.
bool WebLocalFrame::SandboxRefusesPopup(const GURL& url) {
  if (!IsSandboxed(WebSandboxFlags::kPopups)) {
    return false;
  }
  AddConsoleMessage(ConsoleMessageLevel::kError,
                    "Blocked opening '" + url.spec() +
                        "' in a new window because the request was made in "
                        "a sandboxed frame whose 'allow-popups' permission "
                        "is not set.",
                    0, std::string());
  return true;
}

// `url` only fills in the message; the frame's flag alone decides, so the answer is the same for
// any form target.
bool WebLocalFrame::SandboxRefusesForm(const GURL& url) {
  if (!IsSandboxed(WebSandboxFlags::kForms)) {
    return false;
  }
  AddConsoleMessage(ConsoleMessageLevel::kError,
                    "Blocked form submission to '" + url.spec() +
                        "' because the form's frame is sandboxed and the "
                        "'allow-forms' permission is not set.",
                    0, std::string());
  return true;
}

// `name` is quoted as given and plays no part in the decision.
bool WebLocalFrame::SandboxRefusesModal(const std::string& name) {
  if (!IsSandboxed(WebSandboxFlags::kModals)) {
    return false;
  }
  AddConsoleMessage(ConsoleMessageLevel::kError,
                    "Ignored call to '" + name +
                        "'. The document is sandboxed, and the "
                        "'allow-modals' keyword is not set.",
                    0, std::string());
  return true;
}

bool WebLocalFrame::SandboxRefusesDownload() {
  if (!IsSandboxed(WebSandboxFlags::kDownloads)) {
    return false;
  }
  AddConsoleMessage(ConsoleMessageLevel::kError,
                    "Download is disallowed. The frame initiating or "
                    "instantiating the download is sandboxed, but the flag "
                    "'allow-downloads' is not set.",
                    0, std::string());
  return true;
}

// static
void PageNavigation::FormRefused(
    const v8::FunctionCallbackInfo<v8::Value>& info) {
  PageNavigation* self = From(info);
  // With no bound object or no argument the return value stays undefined, which script reads as
  // falsy, the same as "not refused".
  if (!self || info.Length() < 1) {
    return;
  }
  // The conversion to text can fail, for instance when the value's `toString` throws, and
  // `*action` is then null. An empty URL stands in, so the flag is still asked. Passing the length
  // keeps text with an embedded NUL whole.
  v8::String::Utf8Value action(info.GetIsolate(), info[0]);
  info.GetReturnValue().Set(self->frame_->SandboxRefusesForm(
      GURL(*action ? std::string(*action, action.length()) : std::string())));
}

}  // namespace blink
