#ifndef SRC_RENDERER_SUGGESTION_AGENT_H_
#define SRC_RENDERER_SUGGESTION_AGENT_H_

#include <cstddef>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/renderer/page_form_fields.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/suggestion_ipc.h"

namespace vireo {

// A frame's datalist suggestions: watches the frame's text fields, asks the
// browser to show the suggestions of the field in use or to hide them, and
// writes a picked suggestion into the focused field. Made with its frame;
// goes with it. Main thread.
class RendererSuggestionAgent : public content::RenderFrameObserver,
                                public blink::WebFormFieldClient,
                                public mojom::SuggestionAgentIpc {
 public:
  static constexpr size_t kMaxValueLength = 1024;
  static constexpr size_t kMaxSuggestions = 512;

  // When the list may show.
  struct ShowOptions {
    bool show_when_empty = false;
    bool require_caret_at_end = false;
  };

  explicit RendererSuggestionAgent(content::RenderFrame* render_frame);
  RendererSuggestionAgent(const RendererSuggestionAgent&) = delete;
  RendererSuggestionAgent& operator=(const RendererSuggestionAgent&) = delete;
  ~RendererSuggestionAgent() override;

  void ShowSuggestions(const blink::WebFormField& field, ShowOptions options);
  void HideSuggestions();

  // blink::WebFormFieldClient:
  void TextFieldDidChange(const blink::WebFormField& field) override;
  void TextFieldDidReceiveKeyDown(const blink::WebFormField& field,
                                  int key_code) override;
  void DidReceiveFocusCause(bool by_user) override;
  void FocusedElementChanged(const blink::WebFormField& field) override;
  void FieldLostFocus() override;
  void DidScroll() override;

  // mojom::SuggestionAgentIpc:
  void ChooseSuggestion(const std::u16string& value) override;

  // content::RenderFrameObserver:
  void DidCommitProvisionalLoad() override;
  void OnDestruct() override;

 private:
  mojom::SuggestionDriverIpc* Driver();
  void BindAgent(mojo::PendingAssociatedEndpoint endpoint);

  mojo::AssociatedRemote<mojom::SuggestionDriverIpc> driver_;
  bool focus_flag_ = false;
  bool show_on_focus_ = false;
  mojo::AssociatedReceiver<mojom::SuggestionAgentIpc> agent_receiver_{this};
  base::WeakPtrFactory<RendererSuggestionAgent> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_RENDERER_SUGGESTION_AGENT_H_
