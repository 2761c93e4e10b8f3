// The frame object's spelling members: the word queries against the
// session's spell checker, and the script providers of frames with their
// process-wide registry.

#include <v8-exception.h>
#include <v8-object.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/no_destructor.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/js_error_raiser.h"
#include "src/renderer/frame_spelling_link.h"
#include "src/renderer/renderer_frame_names.h"
#include "src/renderer/renderer_frame_wrapper.h"
#include "src/renderer/script_spell_check_client.h"

namespace vireo {

namespace names = renderer_frame_names;

namespace {

// The render frame of the main frame of `frame`'s page in this renderer;
// null when the page's main frame is elsewhere.
content::RenderFrame* MainFrameOf(content::RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  while (web_frame && web_frame->Parent()) {
    web_frame = web_frame->Parent();
  }
  if (!web_frame || !web_frame->IsMainFrame()) {
    return nullptr;
  }
  return content::RenderFrame::FromWebFrame(web_frame);
}

// Sets `client` as the text-check client of every frame whose page's
// main frame is `target`.
void VisitPageFrames(ScriptSpellCheckClient* client,
                     content::RenderFrame* target) {
  for (content::RenderFrame* frame : content::RenderFrame::All()) {
    if (!frame->GetWebFrame()) {
      continue;
    }
    if (MainFrameOf(frame) == target ||
        (frame->IsMainFrame() && frame == target)) {
      frame->GetWebFrame()->set_text_check_client(client);
    }
  }
}

class SpellCheckProviderObserver;

// Ordered by address; owns nothing.
std::set<SpellCheckProviderObserver*>& Registry() {
  static base::NoDestructor<std::set<SpellCheckProviderObserver*>> registry;
  return *registry;
}

// Owns one frame's provider client while it is installed.
class SpellCheckProviderObserver : public content::RenderFrameObserver {
 public:
  SpellCheckProviderObserver(content::RenderFrame* frame,
                             std::unique_ptr<ScriptSpellCheckClient> client)
      : content::RenderFrameObserver(frame), client_(std::move(client)) {
    Registry().insert(this);
  }

  // Takes the client out of every slot it filled, then deletes this. The
  // slots are found by the client itself: when the frame is gone its page
  // can no longer be told from the frames.
  void Uninstall() {
    for (content::RenderFrame* frame : content::RenderFrame::All()) {
      blink::WebLocalFrame* web_frame = frame->GetWebFrame();
      if (!web_frame) {
        continue;
      }
      if (web_frame->text_check_client() == client_.get()) {
        web_frame->set_text_check_client(nullptr);
      }
      if (web_frame->spell_check_client() == client_.get()) {
        web_frame->set_spell_check_client(nullptr);
      }
    }
    delete this;
  }

  // content::RenderFrameObserver:
  void OnDestruct() override { Uninstall(); }

 private:
  ~SpellCheckProviderObserver() override {
    Registry().erase(this);
    client_.reset();
  }

  std::unique_ptr<ScriptSpellCheckClient> client_;
};

}  // namespace

void RendererFrameWrapper::InstallSpellCheckProvider(
    gin::Arguments* args,
    const std::string& language,
    v8::Local<v8::Object> provider) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Own or inherited; a throwing proxy ends the call with its exception.
  bool has_method = false;
  if (!provider
           ->Has(context, gin::StringToV8(isolate, names::kProviderMethodKey))
           .To(&has_method)) {
    return;
  }
  if (!has_method) {
    JsErrorRaiser(isolate).RaiseError(names::kProviderWithoutMethodError);
    return;
  }
  content::RenderFrame* frame =
      RequireRenderFrame(isolate, names::kSetSpellCheckProvider);
  if (!frame) {
    return;
  }
  for (SpellCheckProviderObserver* observer : Registry()) {
    if (observer->render_frame() == frame) {
      observer->Uninstall();
      break;
    }
  }
  auto client =
      std::make_unique<ScriptSpellCheckClient>(language, isolate, provider);
  VisitPageFrames(client.get(), frame);
  frame->GetWebFrame()->set_spell_check_client(client.get());
  new SpellCheckProviderObserver(frame, std::move(client));
}

bool RendererFrameWrapper::CheckSpellingOfWord(gin::Arguments* args,
                                               const std::u16string& word) {
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kIsWordMisspelled);
  return frame && !CheckWordForFrame(frame, word, nullptr);
}

std::vector<std::u16string> RendererFrameWrapper::ListSpellingSuggestions(
    gin::Arguments* args,
    const std::u16string& word) {
  std::vector<std::u16string> suggestions;
  content::RenderFrame* frame =
      RequireRenderFrame(args->isolate(), names::kGetWordSuggestions);
  if (frame) {
    CheckWordForFrame(frame, word, &suggestions);
  }
  return suggestions;
}

}  // namespace vireo
