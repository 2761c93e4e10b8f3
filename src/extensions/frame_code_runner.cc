/*
 * Runs the code and style sheets that extensions ask to have put into a frame, and answers each
 * request with a JSON object. Execute runs a request at once if the frame's document has reached
 * its stage; otherwise the request waits in that frame's FrameCodeState, or by routing id while
 * the frame does not exist yet. The RunScriptsAt calls move the stage forward through Reached,
 * which hands the requests now due to Run. A script's promise leaves its callback in `awaiting`
 * until OnAwaitedSettled finds it or the document or frame goes. Callbacks and scripts can
 * re-enter this code, so lists are moved into locals before any of them runs.
 */
#include "src/extensions/frame_code_runner.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-script.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"
#include "platform/blink/renderer/inserted_sheets.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/content/public/renderer/v8_value_converter.h"
#include "platform/extensions/common/extension.h"
#include "platform/extensions/common/permissions/permissions_data.h"
#include "platform/network/url/gurl.h"
#include "src/extensions/extension_api_names.h"
#include "src/extensions/extension_bindings.h"
#include "src/extensions/extension_names.h"

namespace vireo {

namespace {

constexpr char kBadRequest[] = "The request has no injection's form.";
constexpr char kFrameRemoved[] = "The frame was removed.";
constexpr char kDocumentChanged[] = "The frame's document changed.";
constexpr char kNotLoaded[] = "The extension is not loaded.";
// Also the answer when a script is terminated or when waiting on its promise cannot be set up.
constexpr char kNoDocument[] = "The frame has no document.";

// A value that the converter cannot turn into JSON leaves the object empty, so the answer is `{}`
// and still not an error. The number 5 gives an object whose single entry, kCodeResultValue, is 5.
std::string ValueAnswer(v8::Local<v8::Context> context,
                        v8::Local<v8::Value> value) {
  base::Value::Dict answer;
  std::unique_ptr<base::Value> converted =
      content::V8ValueConverter::Create()->FromV8Value(value, context);
  if (converted) {
    answer.Set(kCodeResultValue, std::move(*converted));
  }
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(answer)), &json);
  return json;
}

// Serves thrown exceptions and rejected promises alike. Turning the value into a string can run
// the page's own toString and fail, so a missing, unconvertible or empty text becomes "Error" and
// the answer never carries a blank message.
std::string ExceptionText(v8::Isolate* isolate,
                          v8::Local<v8::Context> context,
                          v8::Local<v8::Value> exception) {
  v8::Local<v8::String> text;
  if (exception.IsEmpty() || !exception->ToString(context).ToLocal(&text)) {
    return "Error";
  }
  v8::String::Utf8Value utf8(isolate, text);
  return *utf8 && utf8.length() ? std::string(*utf8, utf8.length())
                                : std::string("Error");
}

}  // namespace

std::string CodeErrorAnswer(const std::string& error) {
  base::Value::Dict answer;
  answer.Set(kCodeResultError, error);
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(answer)), &json);
  return json;
}

// What one frame is waiting to run and has added, and the stage its
// document reached. Goes with its frame, answering what still waits.
class FrameCodeState : public content::RenderFrameObserver {
 public:
  using Pending = PendingInjection;

  // The state is tied to its frame, not to the runner: it is made on the heap by StateFor and
  // deletes itself in OnDestruct, while the runner's map holds a plain pointer to it.
  FrameCodeState(content::RenderFrame* frame, FrameCodeRunner* runner)
      : content::RenderFrameObserver(frame),
        runner_(runner),
        routing_id_(frame->GetRoutingID()) {}

  // content::RenderFrameObserver:
  void OnDestruct() override {
    // The waiting requests are answered while the state still exists. The runner then forgets the
    // state before it is deleted, so that its map never keeps a dead pointer.
    FailWaiting(kFrameRemoved, /*keep_for_next_document=*/false);
    if (runner_) {
      runner_->FrameGone(routing_id_);
    }
    delete this;
  }

  // The answers of everything that waits; what waits for the next
  // document stays when asked.
  void FailWaiting(const char* error, bool keep_for_next_document) {
    // Both lists are emptied into locals before the first callback runs, so a callback that asks
    // for more code adds to the fresh lists and does not disturb these loops.
    std::vector<Pending> kept;
    std::vector<Pending> failed;
    for (Pending& each : pending) {
      (keep_for_next_document && each.for_next_document ? kept : failed)
          .push_back(std::move(each));
    }
    pending = std::move(kept);
    std::map<int, FrameCodeRunner::AnswerCallback> abandoned =
        std::move(awaiting);
    // A moved-from map is valid but its contents are unspecified; clearing makes sure that no
    // callback is met a second time.
    awaiting.clear();
    for (Pending& each : failed) {
      std::move(each.done).Run(CodeErrorAnswer(error));
    }
    for (auto& [id, done] : abandoned) {
      std::move(done).Run(CodeErrorAnswer(error));
    }
  }

  // The runner went first.
  void Detach() { runner_ = nullptr; }

  // False until the first document start reaches Reached; `reached` means nothing before that.
  bool has_document = false;
  RunLocation reached = RunLocation::kDocumentStart;
  std::vector<Pending> pending;
  // Scripts whose promise has yet to settle, by await number.
  std::map<int, FrameCodeRunner::AnswerCallback> awaiting;
  // Not set back for a new document, so a promise of an earlier document that settles late finds
  // no entry under its number and cannot answer for a newer script.
  int next_await = 0;
  // The document's sheet keys under each injection key.
  std::map<std::string, std::vector<std::string>> sheets;
  // The last code compiled in each world, for callers running the same
  // code again; weak, so it keeps no document alive.
  struct Compiled {
    // A compiled script is bound to its context, so it is reused only while both the text and the
    // context are the same. A new document brings another context and so misses without the entry
    // being cleared.
    v8::Global<v8::Context> context;
    std::string source;
    v8::Global<v8::Script> script;
  };
  // Keyed by world id, with one script remembered for each world.
  std::map<int, Compiled> compiled;

 private:
  ~FrameCodeState() override = default;

  // Null once the runner has detached; OnDestruct then has no map entry to remove.
  FrameCodeRunner* runner_;
  const int routing_id_;
};

namespace {

// A promise a script answered abandoned: its value (or the reason it was
// refused) is the frame's answer.
void SettleAwaited(const v8::FunctionCallbackInfo<v8::Value>& info,
                   bool fulfilled) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The array's order, runner, routing id and await id, must match `items` in Run. The frame is
  // named by id and not by a pointer to its state, so a frame that has gone is simply not found.
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> runner;
  v8::Local<v8::Value> routing_id;
  v8::Local<v8::Value> await_id;
  if (!data->Get(context, 0).ToLocal(&runner) ||
      !data->Get(context, 1).ToLocal(&routing_id) ||
      !data->Get(context, 2).ToLocal(&await_id) || !runner->IsExternal() ||
      !routing_id->IsInt32() || !await_id->IsInt32()) {
    return;
  }
  static_cast<FrameCodeRunner*>(runner.As<v8::External>()->Value())
      ->OnAwaitedSettled(
          routing_id.As<v8::Int32>()->Value(),
          await_id.As<v8::Int32>()->Value(), fulfilled, context,
          info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>());
}

}  // namespace

FrameCodeRunner::FrameCodeRunner(ContentScriptInjector* content_scripts)
    : content_scripts_(content_scripts) {}

FrameCodeRunner::~FrameCodeRunner() {
  // The states live on with their frames after the runner, so each must lose its pointer here, or
  // its OnDestruct would call into a destroyed runner.
  for (auto& [routing_id, state] : frames_) {
    state->Detach();
  }
}

void FrameCodeRunner::Execute(int routing_id,
                              const std::string& request,
                              AnswerCallback done) {
  CodeInjection injection;
  // A malformed request is answered at once, before it can take a place in a queue.
  if (!ReadCodeInjection(request, &injection)) {
    std::move(done).Run(CodeErrorAnswer(kBadRequest));
    return;
  }
  content::RenderFrame* frame = content::RenderFrame::FromRoutingID(routing_id);
  if (!frame || !frame->GetWebFrame()) {
    // The browser's frame is ahead of ours: the code waits for the frame's
    // first document (the browser answers for a frame that goes first).
    waiting_for_frames_[routing_id].push_back(
        {std::move(injection), std::move(done), true});
    return;
  }
  FrameCodeState* state = StateFor(frame);
  // The comparison counts on RunLocation's values rising from document start through end to idle.
  // With `reached` at kDocumentEnd, code for kDocumentStart runs now and code for kDocumentIdle
  // waits. Even immediate code waits while the frame has no document.
  if (state->has_document &&
      (injection.immediately || state->reached >= injection.run_at)) {
    Run(frame, state, injection, std::move(done));
    return;
  }
  // The last field marks a request made before the first document start, so that Reached keeps it
  // then. A request queued for an existing document is failed when the next one starts.
  state->pending.push_back(
      {std::move(injection), std::move(done), !state->has_document});
}

void FrameCodeRunner::RunScriptsAtDocumentStart(content::RenderFrame* frame) {
  // The injector's content scripts run first, and requested code for the same stage follows them;
  // the end and idle calls keep this order too.
  content_scripts_->RunScriptsAtDocumentStart(frame);
  Reached(frame, RunLocation::kDocumentStart);
}

void FrameCodeRunner::RunScriptsAtDocumentEnd(content::RenderFrame* frame) {
  content_scripts_->RunScriptsAtDocumentEnd(frame);
  Reached(frame, RunLocation::kDocumentEnd);
}

void FrameCodeRunner::RunScriptsAtDocumentIdle(content::RenderFrame* frame) {
  content_scripts_->RunScriptsAtDocumentIdle(frame);
  Reached(frame, RunLocation::kDocumentIdle);
}

// Makes the state on first need and at once moves in whatever waited for this routing id. Older
// requests therefore stand ahead of the one Execute may queue next, and when Reached is the caller
// they are in place before it sorts out the old document's requests.
FrameCodeState* FrameCodeRunner::StateFor(content::RenderFrame* frame) {
  auto found = frames_.find(frame->GetRoutingID());
  if (found != frames_.end()) {
    return found->second;
  }
  auto* state = new FrameCodeState(frame, this);
  frames_[frame->GetRoutingID()] = state;
  auto waiting = waiting_for_frames_.find(frame->GetRoutingID());
  if (waiting != waiting_for_frames_.end()) {
    for (FrameCodeState::Pending& pending : waiting->second) {
      state->pending.push_back(std::move(pending));
    }
    waiting_for_frames_.erase(waiting);
  }
  return state;
}

void FrameCodeRunner::Reached(content::RenderFrame* frame,
                              RunLocation location) {
  if (!frame || !frame->GetWebFrame()) {
    return;
  }
  FrameCodeState* state = StateFor(frame);
  if (location == RunLocation::kDocumentStart) {
    // What was asked of the previous document does not run in this one;
    // what waited for a document does.
    state->FailWaiting(kDocumentChanged, /*keep_for_next_document=*/true);
    // The kept requests now belong to this document, so the next document start fails them if they
    // have not run by then.
    for (FrameCodeState::Pending& pending : state->pending) {
      pending.for_next_document = false;
    }
    // The remembered keys name sheets of the previous document, which a later removal must not
    // look for in this one.
    state->sheets.clear();
    state->has_document = true;
  }
  // Set before any due code runs, so an Execute that arrives during that code sees the new stage
  // and does not queue for one that has passed.
  state->reached = location;
  // Both lists keep the order of asking. At kDocumentEnd, requests for start and end are due along
  // with the immediate ones, while those for idle go back to `pending`.
  std::vector<FrameCodeState::Pending> due;
  std::vector<FrameCodeState::Pending> later;
  for (FrameCodeState::Pending& pending : state->pending) {
    (pending.injection.immediately || pending.injection.run_at <= location
         ? due
         : later)
        .push_back(std::move(pending));
  }
  state->pending = std::move(later);
  const int routing_id = frame->GetRoutingID();
  for (FrameCodeState::Pending& pending : due) {
    // A script may have taken the frame away.
    content::RenderFrame* live =
        content::RenderFrame::FromRoutingID(routing_id);
    // The state is looked up again for each request, because the pointer taken above is dead if an
    // earlier script destroyed the frame.
    auto found = frames_.find(routing_id);
    if (!live || found == frames_.end()) {
      // These requests have already left `pending`, so OnDestruct could not answer them and it has
      // to be done here.
      std::move(pending.done).Run(CodeErrorAnswer(kFrameRemoved));
      continue;
    }
    Run(live, found->second, pending.injection, std::move(pending.done));
  }
}

// Asked by Run and not by Execute, so the grants are held against the document that is there when
// the code runs, which may not be the one that was there when it was asked for. `error` is written
// only on refusal.
bool FrameCodeRunner::MayAccess(content::RenderFrame* frame,
                                const RendererExtension& extension,
                                const CodeInjection& injection,
                                std::string* error) const {
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  GURL url = web_frame->GetDocumentUrl();
  // A blank document is its creator's page when the call says so; a data
  // or blob document is nobody's page.
  if (url.SchemeIs("about")) {
    // Covers every about: address, about:srcdoc as well as about:blank. Other schemes are checked
    // under their own URL.
    url = injection.match_about_blank ? CreatorPageUrl(web_frame) : GURL();
  }
  const extensions::PermissionsData& grants =
      extensions::PermissionsData::Shared(extension.api_permissions,
                                          extension.host_permissions,
                                          extension.allow_file_access);
  if (grants.HasHostPermission(url)) {
    return true;
  }
  *error = extension_api_names::kCannotAccessPage;
  return false;
}

void FrameCodeRunner::Run(content::RenderFrame* frame,
                          FrameCodeState* state,
                          const CodeInjection& injection,
                          AnswerCallback done) {
  blink::WebLocalFrame* web_frame = frame->GetWebFrame();
  const std::vector<RendererExtension>& extensions =
      content_scripts_->extensions();
  // The position found here is also the extension's offset among the isolated worlds: the third
  // extension in the list runs in kExtensionWorldIdBase + 2.
  size_t index = 0;
  while (index < extensions.size() &&
         extensions[index].id != injection.extension_id) {
    ++index;
  }
  if (index == extensions.size()) {
    std::move(done).Run(CodeErrorAnswer(kNotLoaded));
    return;
  }
  const RendererExtension& extension = extensions[index];
  std::string error;
  if (!MayAccess(frame, extension, injection, &error)) {
    std::move(done).Run(CodeErrorAnswer(error));
    return;
  }
  // Style requests finish in this branch and need no script context, so they never touch V8.
  if (injection.action != CodeInjection::Action::kRunScript) {
    blink::InsertedSheets* sheets = web_frame->inserted_sheets();
    for (size_t i = 0; i < injection.keys.size(); ++i) {
      const std::string& key = injection.keys[i];
      if (injection.action == CodeInjection::Action::kRemoveStyle) {
        // Removal goes by key alone: if the same key was inserted twice, both sheets go. An
        // unknown key gets an empty list from operator[], which the erase below takes away again.
        for (const std::string& sheet : state->sheets[key]) {
          sheets->Remove(sheet);
        }
        state->sheets.erase(key);
      } else if (i < injection.sources.size()) {
        // Key i goes with source i, and a key beyond the last source inserts nothing. The sheet's
        // own key is remembered because removing it later needs that one, not the injection's.
        state->sheets[key].push_back(sheets->Insert(
            injection.sources[i], injection.user_origin
                                      ? blink::StyleSheetOrigin::kUser
                                      : blink::StyleSheetOrigin::kAuthor));
      }
    }
    std::move(done).Run("{}");
    return;
  }
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context;
  const int world_id =
      injection.main_world
          ? blink::kMainWorldId
          : extension_names::kExtensionWorldIdBase + static_cast<int>(index);
  if (injection.main_world) {
    // The page's world gets no extension API.
    context = web_frame->MainWorldScriptContext();
  } else {
    // The origin and name are set before the context is asked for, as asking may be what creates
    // it.
    blink::WebIsolatedWorldInfo info;
    info.security_origin =
        extensions::Extension::GetBaseURLFromExtensionId(extension.id);
    info.human_readable_name = extension.id;
    web_frame->SetIsolatedWorldInfo(world_id, info);
    context = web_frame->GetScriptContextFromWorldId(world_id);
    if (!context.IsEmpty()) {
      InstallExtensionBindings(frame, world_id, context, extension,
                               extensions::ContextType::kContentScript);
    }
  }
  if (context.IsEmpty()) {
    std::move(done).Run(CodeErrorAnswer(kNoDocument));
    return;
  }
  // Comes after the access check, so refused code leaves no activation behind, and before the
  // scripts, so they already run with it.
  if (injection.user_gesture) {
    // The gesture of the call reaches the page it acts on.
    web_frame->NotifyUserActivation();
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  // Stays undefined if there are no sources. Otherwise each script overwrites it, so the answer is
  // the last script's value.
  v8::Local<v8::Value> result = v8::Undefined(isolate);
  FrameCodeState::Compiled& last = state->compiled[world_id];
  for (const std::string& text : injection.sources) {
    v8::Local<v8::String> source;
    v8::Local<v8::Script> script;
    // A hit skips both making the string and compiling. The script handle is empty once V8 has
    // collected the script, so this test also notices that the weak entry has lapsed.
    if (!last.script.IsEmpty() && last.source == text &&
        last.context.Get(isolate) == context) {
      script = last.script.Get(isolate);
    } else if (!v8::String::NewFromUtf8(isolate, text.data(),
                                        v8::NewStringType::kNormal,
                                        static_cast<int>(text.size()))
                    .ToLocal(&source) ||
               !v8::Script::Compile(context, source).ToLocal(&script)) {
      script.Clear();
    } else if (injection.sources.size() == 1) {
      // Only a request with a single source is remembered; with several, each would push out the
      // one before it and the next call would miss.
      last.context.Reset(isolate, context);
      last.context.SetWeak();
      last.source = text;
      last.script.Reset(isolate, script);
      last.script.SetWeak();
    }
    // Failure to make the string, to compile and to run all meet here, and the first one ends the
    // request without running later sources. If nothing was thrown, ExceptionText falls back to
    // "Error".
    if (script.IsEmpty() || !script->Run(context).ToLocal(&result)) {
      std::move(done).Run(CodeErrorAnswer(
          try_catch.HasTerminated()
              ? std::string(kNoDocument)
              : ExceptionText(isolate, context, try_catch.Exception())));
      return;
    }
  }
  // Only the last script's promise is waited for, and only when the request asks for it; otherwise
  // the promise object itself is converted like any other value.
  if (!injection.wait_for_promise || !result->IsPromise()) {
    std::move(done).Run(ValueAnswer(context, result));
    return;
  }
  const int await_id = ++state->next_await;
  v8::Local<v8::Value> items[] = {
      v8::External::New(isolate, this),
      v8::Integer::New(isolate, frame->GetRoutingID()),
      v8::Integer::New(isolate, await_id)};
  v8::Local<v8::Array> data = v8::Array::New(isolate, items, 3);
  v8::Local<v8::Function> on_fulfilled;
  v8::Local<v8::Function> on_rejected;
  // The two handlers share `data` and differ only in the flag they pass on. V8 takes a plain
  // function pointer here, so the lambdas capture nothing and all they need travels in `data`.
  if (!v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             SettleAwaited(info, true);
           },
           data)
           .ToLocal(&on_fulfilled) ||
      !v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             SettleAwaited(info, false);
           },
           data)
           .ToLocal(&on_rejected)) {
    std::move(done).Run(CodeErrorAnswer(kNoDocument));
    return;
  }
  // Stored before Then is called, so the entry is in place by the time a handler can run. `done`
  // is empty from here on, and the failure path below must answer through the entry.
  state->awaiting[await_id] = std::move(done);
  if (result.As<v8::Promise>()
          ->Then(context, on_fulfilled, on_rejected)
          .IsEmpty()) {
    auto found = state->awaiting.find(await_id);
    if (found != state->awaiting.end()) {
      AnswerCallback waiting = std::move(found->second);
      state->awaiting.erase(found);
      std::move(waiting).Run(CodeErrorAnswer(kNoDocument));
    }
  }
}

// A missing frame or number means that FailWaiting has already answered, because the document
// changed or the frame went. Returning quietly keeps a second answer from being sent.
void FrameCodeRunner::OnAwaitedSettled(int routing_id,
                                       int await_id,
                                       bool fulfilled,
                                       v8::Local<v8::Context> context,
                                       v8::Local<v8::Value> value) {
  auto frame = frames_.find(routing_id);
  if (frame == frames_.end()) {
    return;
  }
  auto found = frame->second->awaiting.find(await_id);
  if (found == frame->second->awaiting.end()) {
    return;
  }
  // Taken out of the map before it runs, so a callback that re-enters finds the map in order and
  // this entry gone.
  AnswerCallback done = std::move(found->second);
  frame->second->awaiting.erase(found);
  std::move(done).Run(fulfilled ? ValueAnswer(context, value)
                                : CodeErrorAnswer(ExceptionText(
                                      context->GetIsolate(), context, value)));
}

// Only drops the map's pointer; the state that calls this deletes itself right afterwards.
void FrameCodeRunner::FrameGone(int routing_id) {
  frames_.erase(routing_id);
}

}  // namespace vireo
