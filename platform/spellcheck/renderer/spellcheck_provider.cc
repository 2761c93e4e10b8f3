/*
 * Turns a frame's text into spelling marks. RequestCheckingOfText() cuts the text into word
 * records and collects the distinct words and parts; the process's checker or, through `host_`,
 * the browser picks the rejected ones, and Finish() maps them back to places in the text. One
 * request is pending at a time, held in `records_` and `completion_` and told from older ones by
 * `generation_`. When the checker changes, OnSpellCheckChanged() sorts out the existing marks and
 * has the focused field checked again.
 */
#include "platform/spellcheck/renderer/spellcheck_provider.h"

#include <limits>
#include <set>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/field_spelling.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/spellcheck/common/spell_checker_ipc.h"
#include "platform/spellcheck/renderer/spellcheck.h"

namespace spellcheck {

namespace {

// The pieces of a joined word, when it has two or more.
std::vector<std::u16string> PartsOf(SpellcheckWordIterator& iterator,
                                    const std::u16string& word) {
  // With a splitting iterator "don't" gives "don", a skipped "'" and "t", so two parts; "hello"
  // gives only itself, which counts as no parts. The iterator keeps a pointer to `word`, so the
  // walk ends before this returns.
  std::vector<std::u16string> parts;
  iterator.SetText(&word);
  std::u16string part;
  size_t start = 0;
  size_t length = 0;
  using Status = SpellcheckWordIterator::WordIteratorStatus;
  for (Status status = iterator.GetNextWord(&part, &start, &length);
       status != Status::kEnd;
       status = iterator.GetNextWord(&part, &start, &length)) {
    if (status == Status::kWord) {
      parts.push_back(part);
    }
  }
  if (parts.size() < 2) {
    parts.clear();
  }
  return parts;
}

}  // namespace

SpellCheckProvider::SpellCheckProvider(content::RenderFrame* frame,
                                       SpellCheck* spellcheck,
                                       std::unique_ptr<SpellCheckHost> host)
    : content::RenderFrameObserver(frame),
      spellcheck_(spellcheck),
      host_(std::move(host)) {
  if (blink::WebLocalFrame* web_frame =
          frame ? frame->GetWebFrame() : nullptr) {
    web_frame->set_engine_text_check_client(this);
  }
  if (spellcheck_) {
    spellcheck_->AddObserver(this);
  }
}

SpellCheckProvider::~SpellCheckProvider() {
  weak_factory_.InvalidateWeakPtrs();
  if (spellcheck_) {
    spellcheck_->RemoveObserver(this);
  }
  content::RenderFrame* frame = render_frame();
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  // Another client may have been set since and must stay, so only this object's own registration
  // is taken back.
  if (web_frame && web_frame->engine_text_check_client() == this) {
    web_frame->set_engine_text_check_client(nullptr);
  }
}

void SpellCheckProvider::RequestCheckingOfText(
    const std::u16string& text,
    std::unique_ptr<blink::WebTextCheckingCompletion> completion) {
  // The older request is cancelled before anything below can fail, and the new generation makes a
  // browser answer still under way for it stale.
  if (completion_) {
    completion_->DidCancelCheckingText();
    completion_.reset();
  }
  records_.clear();
  ++generation_;
  // The iterators are made on first use and kept. This one leaves joined words whole, the next
  // splits them.
  if (!text_iterator_.IsInitialized() &&
      !text_iterator_.Initialize(&attribute_, true)) {
    completion->DidCancelCheckingText();
    return;
  }
  if (!contraction_iterator_.IsInitialized() &&
      !contraction_iterator_.Initialize(&attribute_, false)) {
    completion->DidCancelCheckingText();
    return;
  }
  std::set<std::u16string> words;
  text_iterator_.SetText(&text);
  std::u16string word;
  size_t start = 0;
  size_t length = 0;
  using Status = SpellcheckWordIterator::WordIteratorStatus;
  for (Status status = text_iterator_.GetNextWord(&word, &start, &length);
       status != Status::kEnd;
       status = text_iterator_.GetNextWord(&word, &start, &length)) {
    // Results hold 32-bit positions, so a word whose start or length does not fit is left out
    // before the casts below.
    if (status == Status::kSkippable ||
        start > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      continue;
    }
    WordRecord record;
    record.result.location = static_cast<int32_t>(start);
    record.result.length = static_cast<int32_t>(length);
    record.word = word;
    // For "foo:bar" the set gets "foo:bar", "foo" and "bar", as Finish() needs the verdict on all
    // three.
    record.parts = PartsOf(contraction_iterator_, word);
    words.insert(word);
    words.insert(record.parts.begin(), record.parts.end());
    records_.push_back(std::move(record));
  }
  if (records_.empty()) {
    completion->DidCancelCheckingText();
    return;
  }
  completion_ = std::move(completion);
  // Prepare() also starts reading the dictionaries. While they load, the request goes to the
  // browser; OnSpellCheckChanged() asks for a new check when they are in.
  if (spellcheck_ && spellcheck_->Prepare()) {
    std::vector<std::u16string> misspelled;
    for (const std::u16string& checked : words) {
      if (!spellcheck_->IsWordCorrect(checked)) {
        misspelled.push_back(checked);
      }
    }
    Finish(misspelled);
    return;
  }
  // The browser judges one bounded request; words past the bound stay
  // unmarked until this process can judge them itself.
  std::vector<std::u16string> sent(words.begin(), words.end());
  if (sent.size() > kMaxWordsPerCheckRequest) {
    sent.resize(kMaxWordsPerCheckRequest);
  }
  host_->CheckWords(sent,
                    base::BindOnce(&SpellCheckProvider::OnWordsChecked,
                                   weak_factory_.GetWeakPtr(), generation_));
}

void SpellCheckProvider::OnWordsChecked(
    uint64_t generation,
    std::vector<std::u16string> misspelled) {
  // An answer for a text that has been replaced changes nothing.
  if (generation != generation_ || !completion_) {
    return;
  }
  Finish(misspelled);
}

void SpellCheckProvider::Finish(const std::vector<std::u16string>& misspelled) {
  const std::set<std::u16string> rejected(misspelled.begin(), misspelled.end());
  std::vector<blink::WebTextCheckingResult> results;
  for (const WordRecord& record : records_) {
    if (!rejected.count(record.word)) {
      continue;
    }
    // A word without parts stands on its own verdict; a joined one is marked only if a part is
    // rejected too. With "foo:bar" rejected but "foo" and "bar" accepted there is no mark; with
    // "bar" rejected as well, the whole word is marked.
    bool part_rejected = record.parts.empty();
    for (const std::u16string& part : record.parts) {
      part_rejected = part_rejected || rejected.count(part);
    }
    if (part_rejected) {
      results.push_back(record.result);
    }
  }
  // The members are emptied before the completion runs, so a new request made from inside that
  // call finds nothing pending to cancel.
  records_.clear();
  std::unique_ptr<blink::WebTextCheckingCompletion> completion =
      std::move(completion_);
  completion->DidFinishCheckingText(results);
}

void SpellCheckProvider::DidClearWindowObject() {
  // Each new document is watched for focus and input.
  content::WatchFieldSpelling(render_frame());
}

void SpellCheckProvider::OnSpellCheckChanged() {
  // Fields without the focus keep the marks still judged misspelled; the
  // focused one is checked again. Until the checker is ready none stay.
  std::vector<std::u16string> misspelled;
  // IsReady() only asks, where Prepare() would start reading dictionaries. With checking off every
  // word counts as correct, so the list stays empty.
  if (spellcheck_->IsReady()) {
    for (std::u16string& word : content::EngineMarkedWords(render_frame())) {
      if (!spellcheck_->IsWordCorrect(word)) {
        misspelled.push_back(std::move(word));
      }
    }
  }
  content::KeepEngineMarks(render_frame(), misspelled);
  content::RecheckFieldSpelling(render_frame(), this);
}

std::vector<std::u16string> SpellCheckProvider::GetSpellingSuggestions(
    const std::u16string& word) {
  // The blocking call to the browser is left for a null or unready checker; with checking off, the
  // local one answers with no suggestions.
  if (spellcheck_ && spellcheck_->Prepare()) {
    return spellcheck_->GetSuggestions(word);
  }
  return host_->GetSuggestions(word);
}

}  // namespace spellcheck
