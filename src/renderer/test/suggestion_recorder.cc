/*
 * Receives the suggestions chosen for a frame and passes each to a callback. `RegisterFor` puts a
 * binder in the frame's registry, the binder hands incoming endpoints to `Bind`, and calls then
 * arrive at `ChooseSuggestion`.
 */
#include "src/renderer/test/suggestion_recorder.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/content/public/renderer/render_frame.h"

namespace vireo {

// static
void SuggestionRecorder::RegisterFor(content::RenderFrame* frame,
                                     Record record) {
  // The binder callback owns the recorder through `base::Owned`, so the recorder lives exactly as
  // long as the registry keeps that callback.
  frame->GetAssociatedInterfaceRegistry()->AddInterface(
      mojom::SuggestionAgentIpc::Name_,
      base::BindRepeating(
          [](SuggestionRecorder* recorder,
             mojo::PendingAssociatedEndpoint endpoint) {
            recorder->Bind(std::move(endpoint));
          },
          base::Owned(new SuggestionRecorder(std::move(record)))));
}

SuggestionRecorder::SuggestionRecorder(Record record)
    : record_(std::move(record)) {}

SuggestionRecorder::~SuggestionRecorder() = default;

void SuggestionRecorder::Bind(mojo::PendingAssociatedEndpoint endpoint) {
  // Frees the receiver from any earlier endpoint, as binding requires an unbound one.
  receiver_.reset();
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>(
      std::move(endpoint)));
}

void SuggestionRecorder::ChooseSuggestion(const std::u16string& value) {
  record_.Run(value);
}

}  // namespace vireo
