/*
 * Judges spelling for a frame, with the renderer's own checker when that is ready and otherwise
 * through the browser. SpellingLink holds one browser connection per frame and a short-lived cache
 * of judgements that a posted task empties. CheckWordForFrame judges single words and blocks when
 * it needs the browser, while FrameSpellCheckHost sends batches over the same connection with a
 * callback and takes its suggestions from CheckWordForFrame.
 */
#include "src/renderer/frame_spelling_link.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/spellcheck/renderer/spellcheck.h"
#include "platform/spellcheck/renderer/spellcheck_provider.h"
#include "src/common/mojom/web_contents_helper_ipc.h"
#include "src/renderer/common_renderer_client.h"

namespace vireo {

namespace {

// A frame's interface to the browser for its spelling, bound on first use
// and kept while the frame lives: binding one per word cost more than the
// check. Also keeps the judgements of the current task.
class SpellingLink : public content::RenderFrameObserver {
 public:
  static SpellingLink* For(content::RenderFrame* frame) {
    // A reference to the map's slot: a new frame gets a null entry here, and the assignment below
    // fills it without a second lookup.
    SpellingLink*& link = Links()[frame];
    if (!link) {
      link = new SpellingLink(frame);
    }
    return link;
  }

  mojom::WebContentsHelperIpc* helper() {
    // False both for a remote not bound yet and for one whose other end has gone. The reset
    // matters for the second case, as a remote that is still bound cannot be bound again.
    if (!helper_.is_connected()) {
      helper_.reset();
      mojo::AssociatedInterfaceChannel* channel =
          frame_->GetRemoteAssociatedInterfaces();
      if (!channel) {
        return nullptr;
      }
      channel->GetFrameAssociatedInterface(frame_->GetRoutingID(), &helper_);
      if (!helper_.is_bound()) {
        return nullptr;
      }
    }
    return helper_.get();
  }

  // Judgements made in this task; forgotten when it ends.
  std::unordered_map<std::u16string, bool>& task_judgements() {
    // The flag stays set until Forget runs, so a hundred words looked up in one task post a single
    // clearing task.
    if (!forget_posted_) {
      forget_posted_ = true;
      // The frame may go before the task runs; the weak pointer then turns Forget into a no-op.
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(&SpellingLink::Forget, weak_factory_.GetWeakPtr()));
    }
    return judgements_;
  }

  // content::RenderFrameObserver:
  void OnDestruct() override {
    // The entry goes before the object does. Otherwise a later frame at the same address would
    // find a dangling link in For().
    Links().erase(frame_);
    delete this;
  }

 private:
  explicit SpellingLink(content::RenderFrame* frame)
      : content::RenderFrameObserver(frame), frame_(frame) {}
  ~SpellingLink() override = default;

  static std::map<content::RenderFrame*, SpellingLink*>& Links() {
    static base::NoDestructor<std::map<content::RenderFrame*, SpellingLink*>>
        links;
    return *links;
  }

  void Forget() {
    // Lowered together with the clearing, so the next use of the cache posts a new Forget.
    forget_posted_ = false;
    judgements_.clear();
  }

  content::RenderFrame* const frame_;
  mojo::AssociatedRemote<mojom::WebContentsHelperIpc> helper_;
  std::unordered_map<std::u16string, bool> judgements_;
  bool forget_posted_ = false;
  // Declared last so that it is destroyed first, which invalidates the weak pointers before the
  // other members go.
  base::WeakPtrFactory<SpellingLink> weak_factory_{this};
};

class FrameSpellCheckHost : public spellcheck::SpellCheckHost {
 public:
  explicit FrameSpellCheckHost(content::RenderFrame* frame) : frame_(frame) {}

  // spellcheck::SpellCheckHost:
  void CheckWords(const std::vector<std::u16string>& words,
                  CheckWordsCallback callback) override {
    mojom::WebContentsHelperIpc* helper = SpellingLink::For(frame_)->helper();
    if (!helper) {
      return;
    }
    std::vector<std::string> sent;
    sent.reserve(words.size());
    for (const std::u16string& word : words) {
      // The interface carries UTF-8 while the engine works in UTF-16, so words are converted here
      // and the misspelled ones back in the reply.
      sent.push_back(base::UTF16ToUTF8(word));
    }
    helper->CheckWords(sent, base::BindOnce(
                                 [](CheckWordsCallback callback,
                                    std::vector<std::string> misspelled) {
                                   std::vector<std::u16string> words;
                                   for (const std::string& word : misspelled) {
                                     words.push_back(base::UTF8ToUTF16(word));
                                   }
                                   std::move(callback).Run(std::move(words));
                                 },
                                 std::move(callback)));
  }
  std::vector<std::u16string> GetSuggestions(
      const std::u16string& word) override {
    std::vector<std::u16string> suggestions;
    // The verdict is dropped, since the caller wants just the list.
    CheckWordForFrame(frame_, word, &suggestions);
    return suggestions;
  }

 private:
  // The provider that owns this lives no longer than the frame.
  content::RenderFrame* const frame_;
};

}  // namespace

bool CheckWordForFrame(content::RenderFrame* frame,
                       const std::u16string& word,
                       std::vector<std::u16string>* suggestions) {
  CommonRendererClient* client = CommonRendererClient::Get();
  spellcheck::SpellCheck* spellcheck =
      client ? client->spellchecker() : nullptr;
  // Once the local checker is prepared its verdict is final: neither the browser nor the judgement
  // cache is touched.
  if (spellcheck && spellcheck->Prepare()) {
    if (spellcheck->IsWordCorrect(word)) {
      return true;
    }
    if (suggestions) {
      *suggestions = spellcheck->GetSuggestions(word);
    }
    return false;
  }
  SpellingLink* link = SpellingLink::For(frame);
  // The cache holds verdicts without corrections, so a call that wants suggestions goes to the
  // browser even for a word already judged.
  if (!suggestions) {
    auto& judgements = link->task_judgements();
    auto known = judgements.find(word);
    if (known != judgements.end()) {
      return known->second;
    }
  }
  mojom::WebContentsHelperIpc* helper = link->helper();
  if (!helper) {
    return true;
  }
  bool correct = true;
  std::vector<std::string> found;
  // A failed call counts the word as correct but returns before the cache is written, so the next
  // check asks again.
  if (!helper->CheckSpelling(base::UTF16ToUTF8(word), suggestions != nullptr,
                             &correct, &found)) {
    return true;
  }
  // Fetched anew because task_judgements() also schedules the clearing, which a call with
  // suggestions has not done so far. Its verdict then serves later plain checks of the same word.
  link->task_judgements()[word] = correct;
  if (suggestions) {
    for (const std::string& suggestion : found) {
      suggestions->push_back(base::UTF8ToUTF16(suggestion));
    }
  }
  return correct;
}

std::unique_ptr<spellcheck::SpellCheckHost> CreateFrameSpellCheckHost(
    content::RenderFrame* frame) {
  return std::make_unique<FrameSpellCheckHost>(frame);
}

}  // namespace vireo
