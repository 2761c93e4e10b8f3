#include "src/renderer/test/suggestion_recorder.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"

namespace vireo {

// static
void SuggestionRecorder::RegisterFor(content::RenderFrame* frame,
                                     Record record) {
  frame->GetAssociatedInterfaceRegistry()->AddInterface(
      mojom::SuggestionAgentIpc::Name_,
      base::BindRepeating(
          [](SuggestionRecorder* recorder,
             mojo::PendingAssociatedEndpoint endpoint) {
            recorder->Bind(std::move(endpoint));
          },
          base::Owned(new SuggestionRecorder(std::move(record)))));
}

// static
void SuggestionRecorder::RegisterTellingPage(content::RenderFrame* frame) {
  RegisterFor(frame,
              base::BindRepeating(
                  [](content::RenderFrame* frame, const std::u16string& value) {
                    std::string detail;
                    base::JSONWriter::Write(
                        base::Value(base::UTF16ToUTF8(value)), &detail);
                    // The recorder goes with the frame's registry.
                    blink::WebLocalFrame* web_frame = frame->GetWebFrame();
                    v8::HandleScope scope(web_frame->isolate());
                    web_frame->ExecuteScript(
                        "document.dispatchEvent(new "
                        "document.defaultView.CustomEvent("
                        "'suggestion-chosen', {detail: " +
                        detail + "}))");
                  },
                  frame));
}

SuggestionRecorder::SuggestionRecorder(Record record)
    : record_(std::move(record)) {}

SuggestionRecorder::~SuggestionRecorder() = default;

void SuggestionRecorder::Bind(mojo::PendingAssociatedEndpoint endpoint) {
  receiver_.reset();
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>(
      std::move(endpoint)));
}

void SuggestionRecorder::ChooseSuggestion(const std::u16string& value) {
  record_.Run(value);
}

}  // namespace vireo
