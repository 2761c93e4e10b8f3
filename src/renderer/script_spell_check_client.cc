/*
 * Turns a check request into a question to a script, and the script's answer into spelling marks.
 * A request waits in pending_ until a posted task splits it into words; these go to the provider
 * with a callback, and the answer is matched against the recorded words and their places in the
 * text. The generation number ties task and callback to the request they were made for, so late
 * ones change nothing. The V8 objects are held in globals because these steps run in separate
 * tasks.
 */
#include "src/renderer/script_spell_check_client.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-microtask-queue.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <limits>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/converter.h"
#include "src/bridge/method_binding.h"
#include "src/renderer/renderer_frame_names.h"

namespace vireo {

namespace names = renderer_frame_names;

namespace {

// Whether some character's script is not the common one; stops at the
// first unit that does not decode.
bool HasWordCharacters(const std::u16string& text) {
  // Digits, spaces and commas belong to the common script: "12, 34" gives false, while "12a" gives
  // true at the "a".
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  while (i < length) {
    UChar32 c;
    // Moves i past one unit, or past two for a surrogate pair, so c is a surrogate only where its
    // partner is absent.
    U16_NEXT(text.data(), i, length, c);
    if (U_IS_SURROGATE(c)) {
      return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(c, &status) != USCRIPT_COMMON) {
      return true;
    }
  }
  return false;
}

}  // namespace

ScriptSpellCheckClient::ScriptSpellCheckClient(const std::string& language,
                                               v8::Isolate* isolate,
                                               v8::Local<v8::Object> provider)
    : isolate_(isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  context_.Reset(isolate, context);
  provider_.Reset(isolate, provider);
  attribute_.SetDefaultLanguage(language);
  v8::Local<v8::Value> method;
  if (provider
          ->Get(context, gin::StringToV8(isolate, names::kProviderMethodKey)
                             .As<v8::Value>())
          .ToLocal(&method) &&
      method->IsFunction()) {
    // Without a function here method_ stays empty, and CheckTextRun cancels the request it finds
    // pending.
    method_.Reset(isolate, method.As<v8::Function>());
  }
}

ScriptSpellCheckClient::~ScriptSpellCheckClient() {
  // Comes first so that neither a queued CheckTextRun nor a callback the script still holds can
  // reach the members reset below.
  weak_factory_.InvalidateWeakPtrs();
  // The completion goes unanswered.
  pending_.reset();
  method_.Reset();
  provider_.Reset();
  context_.Reset();
}

void ScriptSpellCheckClient::RequestCheckingOfText(
    const std::u16string& text,
    std::unique_ptr<blink::WebTextCheckingCompletion> completion) {
  // Returns before pending_ is looked at, so a text without words does not cancel an older
  // request.
  if (text.empty() || !HasWordCharacters(text)) {
    completion->DidCancelCheckingText();
    return;
  }
  // The older completion is answered before the assignment below destroys it. Its queued task or
  // late callback then meets a newer generation and stops.
  if (pending_) {
    pending_->completion->DidCancelCheckingText();
  }
  pending_ = std::make_unique<SpellCheckRequest>();
  pending_->text = text;
  pending_->completion = std::move(completion);
  pending_->generation = next_generation_++;
  // Only this request's task splits it, once.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&ScriptSpellCheckClient::CheckTextRun,
                     weak_factory_.GetWeakPtr(), pending_->generation));
}

void ScriptSpellCheckClient::CheckTextRun(uint64_t generation) {
  // If requests 1 and 2 arrive before either task runs, task 1 finds generation 2 pending and
  // leaves; task 2 does the split.
  if (!pending_ || pending_->generation != generation || pending_->split) {
    return;
  }
  if (pending_->text.empty() || method_.IsEmpty()) {
    pending_->completion->DidCancelCheckingText();
    pending_.reset();
    return;
  }
  // Set up at the first check and kept for later ones. The flag says whether joined words stay
  // whole: true here, false for the iterator that takes them apart.
  if (!text_iterator_.IsInitialized() &&
      !text_iterator_.Initialize(&attribute_, true)) {
    VLOG(1) << names::kTextIteratorLog;
    return;
  }
  if (!contraction_iterator_.IsInitialized() &&
      !contraction_iterator_.Initialize(&attribute_, false)) {
    VLOG(1) << names::kContractionIteratorLog;
    return;
  }
  pending_->split = true;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);

  // A repeated word is asked about once but keeps a record for each place: "teh cat teh" records
  // location and length 0/3, 4/3 and 8/3, and sends "cat" and "teh".
  std::set<std::u16string> words;
  text_iterator_.SetText(&pending_->text);
  std::u16string word;
  size_t start = 0;
  size_t length = 0;
  using Status = spellcheck::SpellcheckWordIterator::WordIteratorStatus;
  for (Status status = text_iterator_.GetNextWord(&word, &start, &length);
       status != Status::kEnd;
       status = text_iterator_.GetNextWord(&word, &start, &length)) {
    if (status == Status::kSkippable) {
      continue;
    }
    // The result's fields are 32-bit and signed, so a larger offset would not survive the casts
    // below.
    if (start > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
        length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      continue;
    }
    WordRecord record;
    record.result.location = static_cast<int32_t>(start);
    record.result.length = static_cast<int32_t>(length);
    record.word = word;
    words.insert(word);
    // The parts are asked about as well, since OnProviderAnswer judges a joined word by them.
    if (SplitContraction(word, &record.parts)) {
      words.insert(record.parts.begin(), record.parts.end());
    }
    pending_->records.push_back(std::move(record));
  }
  // Must stay the last step: the provider may call back before this returns, and OnProviderAnswer
  // then empties pending_.
  CallProvider(std::vector<std::u16string>(words.begin(), words.end()),
               generation);
}

bool ScriptSpellCheckClient::SplitContraction(
    const std::u16string& word,
    std::vector<std::u16string>* parts) {
  contraction_iterator_.SetText(&word);
  std::u16string part;
  size_t start = 0;
  size_t length = 0;
  using Status = spellcheck::SpellcheckWordIterator::WordIteratorStatus;
  std::vector<std::u16string> found;
  for (Status status =
           contraction_iterator_.GetNextWord(&part, &start, &length);
       status != Status::kEnd;
       status = contraction_iterator_.GetNextWord(&part, &start, &length)) {
    if (status == Status::kWord) {
      found.push_back(part);
    }
  }
  // A single part tells no more than the word itself; `parts` is then left as it was.
  if (found.size() < 2) {
    return false;
  }
  *parts = std::move(found);
  return true;
}

void ScriptSpellCheckClient::CallProvider(
    const std::vector<std::u16string>& words,
    uint64_t generation) {
  // Relies on the handle scope and the entered context of CheckTextRun.
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::MicrotasksScope microtasks(isolate_, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  v8::Local<v8::Function> callback;
  // The script may keep this callback beyond the client's life and call it repeatedly, hence the
  // weak pointer and the bound generation.
  if (!CreateMethodTemplate(
           isolate_,
           base::BindRepeating(&ScriptSpellCheckClient::OnProviderAnswer,
                               weak_factory_.GetWeakPtr(), generation))
           ->GetFunction(context)
           .ToLocal(&callback)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {gin::ConvertToV8(isolate_, words), callback};
  // The provider's own exception stays in the page; the request waits.
  (void)method_.Get(isolate_)->Call(context, provider_.Get(isolate_), 2, argv);
}

void ScriptSpellCheckClient::OnProviderAnswer(
    uint64_t generation,
    const std::vector<std::u16string>& misspelled) {
  // An answer to an older request, or a second answer, changes nothing.
  if (!pending_ || pending_->generation != generation) {
    return;
  }
  std::unordered_set<std::u16string> named(misspelled.begin(),
                                           misspelled.end());
  std::vector<blink::WebTextCheckingResult> results;
  for (const WordRecord& record : pending_->records) {
    if (!named.count(record.word)) {
      continue;
    }
    // A word whose parts are all correct is accepted.
    bool part_named = record.parts.empty();
    // For a named word with parts "a" and "b", an answer naming neither part leaves this false and
    // the word unmarked; naming "b" marks the whole word. A word without parts starts out true.
    for (const std::u16string& part : record.parts) {
      part_named = part_named || named.count(part);
    }
    if (part_named) {
      results.push_back(record.result);
    }
  }
  // Emptied before the completion runs, so a check requested from inside it does not cancel the
  // request being answered, and a second answer finds nothing pending.
  std::unique_ptr<SpellCheckRequest> request = std::move(pending_);
  request->completion->DidFinishCheckingText(results);
}

}  // namespace vireo
