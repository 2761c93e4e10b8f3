/*
 * Finds misspellings in the focused text field and lets callers read, select and replace them.
 * WatchFieldSpelling gives the document's realm a callback to ScheduleFocusedFieldCheck, which
 * posts CheckFocusedField; that reads the field and asks the checker, and FieldCompletion stores
 * the answer through KeepMarks. The marks kept on the frame are the shared state: they carry the
 * field, text and checker they were made for, and finding, selecting and replacing use them while
 * the focused field and its text still match. Work in the page goes through named functions of the
 * document's realm.
 */
#include "platform/content/public/renderer/field_spelling.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/gin/converter.h"

namespace content {

namespace {

// Name of the web preference that ScheduleFocusedFieldCheck and CheckFocusedFieldNow require
// before they do anything.
constexpr char kSpellcheckField[] = "spellcheck";

// The focused checked field as the document realm reads it.
struct FocusedField {
  // Valid only within the caller's handle scope.
  v8::Local<v8::Object> field;
  std::u16string text;
  // Offsets into `text` in char16_t units; equal for a bare caret.
  int32_t caret_start = 0;
  int32_t caret_end = 0;
};

// Keeps `marks` on the frame and hands their places to the document's
// paint (the page never sees them).
void KeepMarks(blink::WebLocalFrame* frame,
               blink::WebFieldSpellingMarks marks) {
  // Marks for no field are the focus gone elsewhere: the field keeps
  // what its paint shows.
  blink::PageDocument* document =
      marks.field.IsEmpty() ? nullptr : frame->document();
  // Without a field the realm is not called and just the record on the frame is replaced, so
  // passing empty marks makes the next check of a field ask again.
  if (document) {
    v8::Isolate* isolate = frame->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = document->context();
    v8::Context::Scope context_scope(context);
    // An exception thrown by the realm's function ends here and does not reach the caller.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Array> ranges = v8::Array::New(isolate);
    uint32_t count = 0;
    for (const blink::WebTextCheckingResult& mark : marks.results) {
      // Results of other kinds and empty ones are not painted, though they stay in the results
      // kept on the frame.
      if (mark.decoration != blink::WebTextDecorationType::kSpelling ||
          mark.length <= 0) {
        continue;
      }
      // A range is a start and an exclusive end: location 4 with length 3 becomes 4 and 7.
      v8::Local<v8::Value> range[] = {
          v8::Integer::New(isolate, mark.location),
          v8::Integer::New(isolate, mark.location + mark.length)};
      ranges->Set(context, count++, v8::Array::New(isolate, range, 2))
          .FromMaybe(false);
    }
    v8::Local<v8::Value> argv[] = {
        document->document(),
        marks.field.Get(isolate),
        gin::ConvertToV8(isolate, marks.text),
        ranges,
        v8::Boolean::New(isolate,
                         marks.checker == frame->engine_text_check_client()),
    };
    // IsEmpty just consumes the result; after a failed call the marks are stored all the same.
    document->realm()->Call("showSpellingMarks", 5, argv).IsEmpty();
  }
  // Moved last, as the arguments above still read `marks`.
  frame->set_spelling_marks(std::move(marks));
}

// Keeps the answer's marks on the frame with the field and the text they
// are for, if the frame is still there.
class FieldCompletion : public blink::WebTextCheckingCompletion {
 public:
  // The field is held by a Global because the answer may come after the handle scope of the
  // request has closed.
  FieldCompletion(base::WeakPtr<blink::WebLocalFrame> frame,
                  const blink::WebTextCheckClient* checker,
                  v8::Isolate* isolate,
                  v8::Local<v8::Object> field,
                  std::u16string text)
      : frame_(std::move(frame)),
        checker_(checker),
        field_(isolate, field),
        text_(std::move(text)) {}
  void DidFinishCheckingText(
      const std::vector<blink::WebTextCheckingResult>& results) override {
    if (frame_) {
      blink::WebFieldSpellingMarks marks;
      marks.checker = checker_;
      // Field and text are moved out, so a completion can deliver one answer.
      marks.field = std::move(field_);
      marks.text = std::move(text_);
      marks.results = results;
      KeepMarks(frame_.get(), std::move(marks));
    }
  }
  void DidCancelCheckingText() override {
    // Marks for another text no longer hold.
    if (frame_) {
      KeepMarks(frame_.get(), {});
    }
  }

 private:
  base::WeakPtr<blink::WebLocalFrame> frame_;
  // Tells whose answer this is; the code here compares the pointer and does not call through it.
  const blink::WebTextCheckClient* const checker_;
  v8::Global<v8::Object> field_;
  std::u16string text_;
};

// Reads the focused field; the caller has a handle scope and the
// document's context entered.
bool ReadFocusedField(blink::PageDocument* document, FocusedField* out) {
  v8::Isolate* isolate = document->isolate();
  v8::Local<v8::Context> context = document->context();
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> answer;
  // The expected answer is the field, its text, the caret's start and its end. Any other shape, or
  // an exception, counts as no focused field.
  if (!document->realm()->Call("spellingField", 1, argv).ToLocal(&answer) ||
      !answer->IsArray() || answer.As<v8::Array>()->Length() != 4) {
    return false;
  }
  v8::Local<v8::Array> list = answer.As<v8::Array>();
  v8::Local<v8::Value> field, text, start, end;
  if (!list->Get(context, 0).ToLocal(&field) || !field->IsObject() ||
      !list->Get(context, 1).ToLocal(&text) || !text->IsString() ||
      !list->Get(context, 2).ToLocal(&start) ||
      !list->Get(context, 3).ToLocal(&end) ||
      !gin::ConvertFromV8(isolate, text, &out->text)) {
    return false;
  }
  out->field = field.As<v8::Object>();
  // A caret value that does not convert to a number counts as 0 and does not fail the read.
  out->caret_start = start->Int32Value(context).FromMaybe(0);
  out->caret_end = end->Int32Value(context).FromMaybe(0);
  return true;
}

// The frame's own client comes first and the engine's is the fallback. The result is null when the
// frame has neither, which callers have to test.
blink::WebTextCheckClient* CheckerOf(blink::WebLocalFrame* frame) {
  return frame->text_check_client() ? frame->text_check_client()
                                    : frame->engine_text_check_client();
}

// Frames with a check posted and not yet run: one check per turn.
std::set<const blink::WebLocalFrame*>& Scheduled() {
  static base::NoDestructor<std::set<const blink::WebLocalFrame*>> scheduled;
  return *scheduled;
}

// `key` is `frame`'s address when it was scheduled, never followed.
void CheckFocusedField(const blink::WebLocalFrame* key,
                       base::WeakPtr<blink::WebLocalFrame> frame) {
  // Removed before any return, so a change made from now on can post another check, and the entry
  // of a destroyed frame goes too. CheckFocusedFieldNow passes null, which leaves the entry of a
  // posted check in place.
  Scheduled().erase(key);
  if (!frame) {
    return;
  }
  // Looked up when the task runs, since the checker and the document may have changed after it was
  // posted.
  blink::WebTextCheckClient* checker = CheckerOf(frame.get());
  blink::PageDocument* document = frame->document();
  if (!checker || !document) {
    return;
  }
  v8::Isolate* isolate = frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  FocusedField focused;
  if (!ReadFocusedField(document, &focused)) {
    // The kept marks are dropped when no field can be read, so coming back to the same field asks
    // the checker again.
    KeepMarks(frame.get(), {});
    return;
  }
  // Marks of the same field and text still hold: nothing to ask.
  const blink::WebFieldSpellingMarks& marks = frame->spelling_marks();
  // All three have to match, since a new checker, text or field makes the marks stale.
  // StrictEquals compares object identity, so two fields with the same text are told apart.
  if (marks.checker == checker && !marks.field.IsEmpty() &&
      marks.text == focused.text &&
      marks.field.Get(isolate)->StrictEquals(focused.field)) {
    return;
  }
  // The completion gets its own copy of the text, the one the answer's offsets refer to, as the
  // field may be edited before the answer comes.
  checker->RequestCheckingOfText(
      focused.text, std::make_unique<FieldCompletion>(
                        frame, checker, isolate, focused.field, focused.text));
}

// The mark of `marks` at [start, end]: the first that holds the caret or
// meets the selection.
const blink::WebTextCheckingResult*
MarkAt(const blink::WebFieldSpellingMarks& marks, int32_t start, int32_t end) {
  for (const blink::WebTextCheckingResult& mark : marks.results) {
    const int32_t mark_end = mark.location + mark.length;
    // A bare caret counts at both edges of the word, while a selection has to overlap it. For a
    // mark at 4 with length 3 the edges are 4 and 7: a caret at 7 matches, as it stands right
    // after the word, but a selection from 7 to 9 does not.
    if (start == end ? mark.location <= start && start <= mark_end
                     : mark.location < end && start < mark_end) {
      // Points into `marks`, so it holds only until the frame's marks are replaced.
      return &mark;
    }
  }
  return nullptr;
}

// The mark at the focused field's caret or selection, or at `offset` of
// its text when that is given.
bool FindMark(RenderFrame* frame,
              FieldMisspelling* found,
              std::optional<int32_t> offset = std::nullopt) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  if (!document) {
    return false;
  }
  const blink::WebFieldSpellingMarks& marks = web_frame->spelling_marks();
  if (marks.field.IsEmpty()) {
    return false;
  }
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  FocusedField focused;
  // Offsets made for an earlier text or another field would cut out the wrong word, so nothing is
  // found until a check of the present text has been answered.
  if (!ReadFocusedField(document, &focused) || focused.text != marks.text ||
      !marks.field.Get(isolate)->StrictEquals(focused.field)) {
    return false;
  }
  // A given offset is treated as a caret: passing it twice makes start and end equal.
  const blink::WebTextCheckingResult* mark =
      offset ? MarkAt(marks, *offset, *offset)
             : MarkAt(marks, focused.caret_start, focused.caret_end);
  // The offsets come from the checker and are held against the text before use: in a text of 5
  // units, location 3 with length 3 would end at 6, so the mark is refused.
  if (!mark || mark->location < 0 || mark->length <= 0 ||
      static_cast<size_t>(mark->location + mark->length) >
          focused.text.size()) {
    return false;
  }
  found->word = focused.text.substr(mark->location, mark->length);
  found->suggestions = mark->replacements;
  found->start = mark->location;
  found->length = mark->length;
  return true;
}

// FindMark, with the engine's suggestions fetched when the marks carry
// none.
bool FindMarkWithSuggestions(RenderFrame* frame,
                             FieldMisspelling* found,
                             std::optional<int32_t> offset);

}  // namespace

void ScheduleFocusedFieldCheck(RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  // The insert stands last in the condition, so a frame enters the set only when its task is about
  // to be posted. An entry without a task would not be erased and would block later checks. A
  // second call before the task runs finds the entry and returns.
  if (!web_frame || !CheckerOf(web_frame) ||
      !GetEmbedderField(frame->GetWebPreferences(), kSpellcheckField) ||
      !Scheduled().insert(web_frame).second) {
    return;
  }
  // The task reads the field when it runs, so edits made in the meantime are covered by the same
  // check.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&CheckFocusedField, web_frame, web_frame->GetWeakPtr()));
}

// Reads the field and asks the checker within this call, bypassing the set of scheduled frames. A
// check already posted still runs, and returns early if the marks match by then.
void CheckFocusedFieldNow(RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  if (!web_frame || !CheckerOf(web_frame) ||
      !GetEmbedderField(frame->GetWebPreferences(), kSpellcheckField)) {
    return;
  }
  CheckFocusedField(nullptr, web_frame->GetWeakPtr());
}

void WatchFieldSpelling(RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = document->context();
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // The frame is found again by its id: the document may outlive it.
  v8::Local<v8::Function> notify;
  // A V8 callback is a plain function pointer and cannot capture, so the routing id travels as the
  // function's data. ScheduleFocusedFieldCheck accepts a null frame, so the callback needs no test
  // of its own.
  if (!v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             ScheduleFocusedFieldCheck(RenderFrame::FromRoutingID(
                 info.Data()
                     ->Int32Value(info.GetIsolate()->GetCurrentContext())
                     .FromMaybe(0)));
           },
           v8::Integer::New(isolate, frame->GetRoutingID()))
           .ToLocal(&notify)) {
    return;
  }
  v8::Local<v8::Value> argv[] = {document->document(), notify};
  document->realm()->Call("watchSpelling", 2, argv).IsEmpty();
}

bool FindFocusedMisspelling(RenderFrame* frame, FieldMisspelling* found) {
  // Without an offset the search goes by the field's caret or selection.
  return FindMarkWithSuggestions(frame, found, std::nullopt);
}

bool SelectFocusedMisspellingAt(RenderFrame* frame,
                                int32_t offset,
                                FieldMisspelling* found) {
  // Success shows that the frame, its document and the marked field exist, so the lines below use
  // them without further tests.
  if (offset < 0 || !FindMarkWithSuggestions(frame, found, offset)) {
    return false;
  }
  // The menu's word is the selection, which a replacement takes.
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  blink::PageDocument* document = web_frame->document();
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  // For a word found at 4 with length 3, the selection runs from 4 to 7.
  v8::Local<v8::Value> argv[] = {
      web_frame->spelling_marks().field.Get(isolate),
      v8::Integer::New(isolate, found->start),
      v8::Integer::New(isolate, found->start + found->length),
  };
  document->realm()->Call("selectSpellingRange", 3, argv).IsEmpty();
  return true;
}

void RecheckFieldSpelling(RenderFrame* frame,
                          const blink::WebTextCheckClient* checker) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  if (!web_frame) {
    return;
  }
  // Without this, CheckFocusedField would see the same field, text and checker and not ask again.
  // Marks of another checker stay. The paint is not told, so it keeps what it shows until new
  // marks arrive.
  if (web_frame->spelling_marks().checker == checker) {
    KeepMarks(web_frame, {});
  }
  ScheduleFocusedFieldCheck(frame);
}

// The words come from the document's realm, not from the marks kept on the frame. The list is
// empty when there is no document or the call fails.
std::vector<std::u16string> EngineMarkedWords(RenderFrame* frame) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  std::vector<std::u16string> words;
  if (!document) {
    return words;
  }
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document()};
  v8::Local<v8::Value> answer;
  if (document->realm()->Call("engineMarkedWords", 1, argv).ToLocal(&answer)) {
    gin::ConvertFromV8(isolate, answer, &words);
  }
  return words;
}

// Passes the words to the realm and leaves the marks kept on the frame as they are.
void KeepEngineMarks(RenderFrame* frame,
                     const std::vector<std::u16string>& misspelled) {
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  blink::PageDocument* document = web_frame ? web_frame->document() : nullptr;
  if (!document) {
    return;
  }
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> argv[] = {document->document(),
                                 gin::ConvertToV8(isolate, misspelled)};
  document->realm()->Call("keepEngineMarks", 2, argv).IsEmpty();
}

namespace {

bool FindMarkWithSuggestions(RenderFrame* frame,
                             FieldMisspelling* found,
                             std::optional<int32_t> offset) {
  if (!FindMark(frame, found, offset)) {
    return false;
  }
  // The engine's marks carry none: asked when wanted.
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  blink::WebTextCheckClient* engine = web_frame->engine_text_check_client();
  // The engine is asked about its own marks alone. An empty list from another checker is that
  // checker's answer and stays empty.
  if (found->suggestions.empty() && engine &&
      web_frame->spelling_marks().checker == engine) {
    found->suggestions = engine->GetSpellingSuggestions(found->word);
  }
  return true;
}

}  // namespace

bool ReplaceFocusedMisspelling(RenderFrame* frame, const std::u16string& text) {
  FieldMisspelling misspelling;
  // FindMark is enough here: the replacement is given, so no suggestions need fetching.
  if (!FindMark(frame, &misspelling)) {
    return false;
  }
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  blink::PageDocument* document = web_frame->document();
  v8::Isolate* isolate = web_frame->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(document->context());
  v8::TryCatch try_catch(isolate);
  // The field is taken from the marks before they are cleared, as `spelling_marks().field` is
  // empty afterwards. The local handle keeps the object alive until the call below.
  v8::Local<v8::Value> argv[] = {
      web_frame->spelling_marks().field.Get(isolate),
      v8::Integer::New(isolate, misspelling.start),
      v8::Integer::New(isolate, misspelling.start + misspelling.length),
      gin::ConvertToV8(isolate, text),
  };
  // The kept offsets stop fitting once the text changes, so the marks go before the replacement.
  // If 5 units replace the word from 4 to 7, what followed it moves from 7 to 9.
  KeepMarks(web_frame, {});
  document->realm()->Call("replaceSpellingRange", 4, argv).IsEmpty();
  // Has the new text checked; if the replacement itself already led to a posted check, this adds
  // no second one.
  ScheduleFocusedFieldCheck(frame);
  return true;
}

}  // namespace content
