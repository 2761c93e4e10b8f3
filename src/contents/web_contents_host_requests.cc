// The host's further requests of a contents' script object: a prompt with
// an answer, a question a listener answers by preventing, a progress
// notice.

#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-value.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/content_converters.h"
#include "src/contents/contents_request_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {

namespace requests = contents_request_names;

namespace {

// Kinds other than 1 and 2, such as 0 or 7, read as an input prompt.
const char* PromptKindText(int kind) {
  switch (kind) {
    case 1:
      return requests::kConfirmPromptKind;
    case 2:
      return requests::kChoosePromptKind;
    default:
      return requests::kInputPromptKind;
  }
}

}  // namespace

// static
void WebContentsWrapper::RequestHostPrompt(
    content::WebContents* contents,
    content::RenderFrameHost* frame,
    int kind,
    const std::string& default_text,
    const std::vector<std::string>& choices,
    base::OnceCallback<void(base::Value)> answer) {
  // Emits an event with the prompt's details and a `respond` function. The answer runs only when
  // script calls that function, which may be during the event or long after this method has
  // returned.
  WebContentsWrapper* wrapper = FindFor(contents);
  if (!wrapper) {
    return;
  }
  v8::Isolate* isolate = wrapper->isolate_;
  // The details, the function and the values array are local handles, which need an open scope.
  v8::HandleScope handle_scope(isolate);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
  details.SetValue(requests::kPromptFrameKey, ConvertFrameToV8(isolate, frame));
  details.Set(requests::kPromptKindKey, std::string(PromptKindText(kind)));
  details.Set(requests::kPromptDefaultTextKey, default_text);
  details.Set(requests::kPromptChoicesKey, choices);
  // Later calls find the callback used and do nothing.
  auto pending = std::make_shared<base::OnceCallback<void(base::Value)>>(
      std::move(answer));
  v8::Local<v8::Function> respond = CreateFunctionFromNativeCallback(
      isolate,
      base::BindRepeating(
          [](std::shared_ptr<base::OnceCallback<void(base::Value)>> pending,
             gin::Arguments* args) {
            if (!*pending) {
              return;
            }
            // Stays a none value when `respond` is called without an argument, so the answer still
            // runs.
            base::Value value;
            v8::Local<v8::Value> given;
            if (args->GetNext(&given)) {
              ConvertV8ToBaseValueInto(args->isolate(), given, &value);
            }
            // Running through std::move empties the shared callback, which is what the test above
            // sees on a second call.
            std::move(*pending).Run(std::move(value));
          },
          pending));
  // Listeners receive the details first, then `respond`.
  const v8::Local<v8::Value> values[] = {details.GetHandle(), respond};
  wrapper->EmitWithArgs(requests::kHostPromptEvent, values);
}

// static
void WebContentsWrapper::AskBeforeHostRequest(
    content::WebContents* contents,
    base::OnceCallback<void(bool prevented, const std::string& text)> done) {
  WebContentsWrapper* wrapper = FindFor(contents);
  if (!wrapper) {
    return;
  }
  v8::HandleScope handle_scope(wrapper->isolate_);
  // The result is read as soon as the event returns, so a listener has to prevent it while it is
  // being called; preventing it later changes nothing.
  const bool prevented =
      wrapper->EmitWithArgs(requests::kBeforeHostRequestEvent, {});
  // The text is empty whichever way the question was answered.
  std::move(done).Run(prevented, std::string());
}

// static
void WebContentsWrapper::NotifyProgress(content::WebContents* contents,
                                        double percentage) {
  WebContentsWrapper* wrapper = FindFor(contents);
  if (!wrapper) {
    return;
  }
  v8::Isolate* isolate = wrapper->isolate_;
  v8::HandleScope handle_scope(isolate);
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
  // The number is handed on as given, with no rounding or clamping.
  details.Set(requests::kProgressPercentageKey, percentage);
  const v8::Local<v8::Value> values[] = {details.GetHandle()};
  // The result is ignored, as a notice cannot be prevented.
  wrapper->EmitWithArgs(requests::kProgressNoticeEvent, values);
}

}  // namespace vireo
