/*
 * Turns events of a frame's text fields into show and hide messages to the browser, and a pick
 * sent back into a field value. Typing, arrow keys and focus all end in ShowSuggestions, with
 * options that differ by trigger; it reads the field's state at that moment and sends either the
 * list or a hide. Outgoing messages pass through Driver(), which connects on first use. Focus
 * needs two calls in order: DidReceiveFocusCause stores the cause, then FocusedElementChanged uses
 * it up.
 */
#include "src/renderer/suggestion_agent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"

namespace vireo {
namespace {

constexpr int kUpArrow = 38;
constexpr int kDownArrow = 40;

// The options of each trigger. Typing shows only with the caret at the end
// of what was typed; the arrows, a click and a focus by the user show the
// whole list whatever the caret.
constexpr RendererSuggestionAgent::ShowOptions kOnTextChange{false, true};
// The values are positional, show_when_empty first and require_caret_at_end second, so reordering
// the fields of ShowOptions would change what the triggers mean.
constexpr RendererSuggestionAgent::ShowOptions kOnArrowKey{true, false};
constexpr RendererSuggestionAgent::ShowOptions kOnFocus{true, false};

// The limit counts UTF-16 units, not bytes: 1024 units can become up to 3072 bytes of UTF-8.
std::string Cut(const std::u16string& text) {
  return base::UTF16ToUTF8(
      text.substr(0, RendererSuggestionAgent::kMaxValueLength));
}

}  // namespace

RendererSuggestionAgent::RendererSuggestionAgent(
    content::RenderFrame* render_frame)
    : content::RenderFrameObserver(render_frame) {
  if (blink::WebLocalFrame* frame = render_frame->GetWebFrame()) {
    frame->form_fields()->SetClient(this);
  }
  // The weak pointer makes a bind request that comes after OnDestruct a no-op.
  render_frame->GetAssociatedInterfaceRegistry()->AddInterface(
      mojom::SuggestionAgentIpc::Name_,
      base::BindRepeating(&RendererSuggestionAgent::BindAgent,
                          weak_factory_.GetWeakPtr()));
}

RendererSuggestionAgent::~RendererSuggestionAgent() = default;

void RendererSuggestionAgent::OnDestruct() {
  // The frame's fields go with it; nothing of them is touched here.
  weak_factory_.InvalidateWeakPtrs();
  // Both ends close now, while the deletion waits for a later task; no pick can arrive in between.
  agent_receiver_.reset();
  driver_.reset();
  base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE,
                                                                this);
}

void RendererSuggestionAgent::BindAgent(
    mojo::PendingAssociatedEndpoint endpoint) {
  // Every pick comes on an end of its own.
  agent_receiver_.reset();
  // The previous end was dropped just above, so the latest one to connect is served.
  agent_receiver_.Bind(
      mojo::PendingAssociatedReceiver<mojom::SuggestionAgentIpc>(
          std::move(endpoint)));
}

// Null once the frame is gone or when it has no channel, so callers check the result. The pointer
// belongs to driver_ and ends with its reset.
mojom::SuggestionDriverIpc* RendererSuggestionAgent::Driver() {
  if (!render_frame()) {
    return nullptr;
  }
  if (!driver_.is_bound()) {
    mojo::AssociatedInterfaceChannel* channel =
        render_frame()->GetRemoteAssociatedInterfaces();
    if (!channel) {
      return nullptr;
    }
    channel->GetFrameAssociatedInterface(render_frame()->GetRoutingID(),
                                         &driver_);
  }
  return driver_.get();
}

void RendererSuggestionAgent::ShowSuggestions(const blink::WebFormField& field,
                                              ShowOptions options) {
  std::optional<blink::WebFormFieldState> state = field.GetState();
  // Fields that never take suggestions return without a hide message, unlike the refusals below.
  if (!state || !state->is_text_field || state->excluded ||
      (state->is_input && !state->is_text_input)) {
    return;
  }
  const std::u16string& value = state->value;
  // With the typing options, "ab" with the caret at 2 passes, while a caret at 1, a selection or
  // an empty value hides the list. With the arrow options the empty value passes too. A value of
  // 1025 units hides it for any trigger.
  if (value.size() > kMaxValueLength ||
      (value.empty() && !options.show_when_empty) ||
      (options.require_caret_at_end &&
       (state->selection_start != state->selection_end ||
        state->selection_end != value.size()))) {
    HideSuggestions();
    return;
  }
  std::vector<std::string> values;
  std::vector<std::string> labels;
  // Other text fields send empty lists; the message still goes out.
  if (state->is_input) {
    const size_t count = std::min(state->options.size(), kMaxSuggestions);
    values.reserve(count);
    labels.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const auto& [option_value, label] = state->options[i];
      values.push_back(Cut(option_value));
      // Both lists share their indexes, and an empty label stands for "same as the value": ("us",
      // "United States") sends both texts, ("red", "red") sends "red" and "".
      labels.push_back(label == option_value ? std::string() : Cut(label));
    }
  }
  mojom::SuggestionBounds bounds{state->x, state->y,
                                 std::max(0.0f, state->width),
                                 std::max(0.0f, state->height)};
  if (mojom::SuggestionDriverIpc* driver = Driver()) {
    driver->PresentSuggestions(bounds, values, labels);
  }
}

void RendererSuggestionAgent::HideSuggestions() {
  if (mojom::SuggestionDriverIpc* driver = Driver()) {
    driver->DismissSuggestions();
  }
}

void RendererSuggestionAgent::TextFieldDidChange(
    const blink::WebFormField& field) {
  // After the page's own handlers of the change.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<RendererSuggestionAgent> agent,
                        blink::WebFormField field) {
                       if (agent) {
                         // The state is read only now, so a value or caret changed by those
                         // handlers is what counts.
                         agent->ShowSuggestions(field, kOnTextChange);
                       }
                     },
                     weak_factory_.GetWeakPtr(), field));
}

void RendererSuggestionAgent::TextFieldDidReceiveKeyDown(
    const blink::WebFormField& field,
    int key_code) {
  if (key_code == kUpArrow || key_code == kDownArrow) {
    ShowSuggestions(field, kOnArrowKey);
  }
}

void RendererSuggestionAgent::DidReceiveFocusCause(bool by_user) {
  focus_flag_ = by_user;
}

void RendererSuggestionAgent::FocusedElementChanged(
    const blink::WebFormField& field) {
  // The first focus change after a commit shows nothing and merely sets show_on_focus_; from the
  // second on, a focus caused by the user shows the list.
  if (!field.IsNull() && focus_flag_ && show_on_focus_) {
    ShowSuggestions(field, kOnFocus);
  }
  // Used up here, so a later focus change without a new cause from the user does not show the
  // list.
  focus_flag_ = false;
  show_on_focus_ = true;
}

void RendererSuggestionAgent::FieldLostFocus() {
  // The press that moves the focus came before this: its cause stays.
  HideSuggestions();
}

void RendererSuggestionAgent::DidCommitProvisionalLoad() {
  focus_flag_ = false;
  show_on_focus_ = false;
  HideSuggestions();
}

void RendererSuggestionAgent::DidScroll() {
  // The bounds were sent when the list was shown and do not follow the field as it moves.
  HideSuggestions();
}

void RendererSuggestionAgent::ChooseSuggestion(const std::u16string& value) {
  if (blink::WebLocalFrame* frame =
          render_frame() ? render_frame()->GetWebFrame() : nullptr) {
    // The value goes to whichever field has the focus now; the pick does not say which field its
    // list was for.
    frame->form_fields()->SetFocusedFieldValue(value);
  }
}

}  // namespace vireo
