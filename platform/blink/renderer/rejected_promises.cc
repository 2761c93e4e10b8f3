/*
 * Turns the engine's promise rejection callbacks into window events and console errors. A
 * rejection waits in `pending_` until a posted task reports it, then moves to `reported_`, held
 * weakly. A handler that arrives while the promise is still pending cancels the report; one that
 * arrives afterwards moves the record to `handled_` for the next task. Listeners run in the middle
 * of a report and may reject more promises or destroy this object, so the loops work on local
 * lists and check a weak pointer after each call out.
 */
#include "platform/blink/renderer/rejected_promises.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-message.h>
#include <v8-primitive.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/renderer/dom_world.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/blink/renderer/world_events.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

// Converting an object can run page script and throw, which leaves `*text` null and gives an empty
// string. Callers hold a TryCatch for that.
std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

}  // namespace

RejectedPromises::Record::Record() = default;
RejectedPromises::Record::Record(Record&&) = default;
RejectedPromises::Record& RejectedPromises::Record::operator=(Record&&) =
    default;
RejectedPromises::Record::~Record() = default;

RejectedPromises::RejectedPromises(WebLocalFrame* frame) : frame_(frame) {}

RejectedPromises::~RejectedPromises() = default;

// static
void RejectedPromises::WatchIsolate(v8::Isolate* isolate) {
  isolate->SetPromiseRejectCallback(&RejectedPromises::OnPromiseReject);
}

void RejectedPromises::Reset() {
  // `report_posted_` stays as it is: a task already posted still runs, clears the flag and finds
  // only what was added since.
  pending_.clear();
  reported_.clear();
  handled_.clear();
}

// static
void RejectedPromises::OnPromiseReject(v8::PromiseRejectMessage message) {
  v8::Local<v8::Promise> promise = message.GetPromise();
  v8::Local<v8::Context> context;
  // Without a creation context the promise cannot be traced to a frame, so nobody is told.
  if (!promise->GetCreationContext().ToLocal(&context)) {
    return;
  }
  WebLocalFrame* frame = WebLocalFrame::FrameForContext(context);
  if (!frame || !frame->rejected_promises_) {
    return;
  }
  switch (message.GetEvent()) {
    case v8::kPromiseRejectWithNoHandler:
      frame->rejected_promises_->Rejected(context, promise, message.GetValue());
      break;
    case v8::kPromiseHandlerAddedAfterReject:
      frame->rejected_promises_->HandlerAdded(context, promise);
      break;
    default:
      break;
  }
}

void RejectedPromises::Rejected(v8::Local<v8::Context> context,
                                v8::Local<v8::Promise> promise,
                                v8::Local<v8::Value> reason) {
  v8::Isolate* isolate = context->GetIsolate();
  Record record;
  // The handles are strong, so the promise and its reason survive collection until the report.
  record.context.Reset(isolate, context);
  record.promise.Reset(isolate, promise);
  record.reason.Reset(isolate, reason);
  pending_.push_back(std::move(record));
  PostReport();
}

void RejectedPromises::HandlerAdded(v8::Local<v8::Context> context,
                                    v8::Local<v8::Promise> promise) {
  v8::Isolate* isolate = context->GetIsolate();
  // Compares object identity. A record whose promise was collected yields an empty handle and so
  // matches nothing.
  auto same = [&](const Record& record) {
    return record.promise.Get(isolate) == promise;
  };
  // Handled in the same task: it never counted as unhandled.
  auto found = std::find_if(pending_.begin(), pending_.end(), same);
  if (found != pending_.end()) {
    pending_.erase(found);
    return;
  }
  found = std::find_if(reported_.begin(), reported_.end(), same);
  if (found == reported_.end()) {
    return;
  }
  Record record = std::move(*found);
  reported_.erase(found);
  // Strong again, or the promise could be collected before the posted task fires
  // `rejectionhandled`. The reason stays weak and may be gone by then.
  record.promise.ClearWeak();
  handled_.push_back(std::move(record));
  PostReport();
}

void RejectedPromises::PostReport() {
  // One task serves everything queued before it runs: three rejections in one script post a single
  // report.
  if (report_posted_) {
    return;
  }
  report_posted_ = true;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&RejectedPromises::ReportPending,
                                weak_factory_.GetWeakPtr()));
}

void RejectedPromises::ReportPending() {
  // Cleared before any listener runs, so that a rejection made during this report posts a task of
  // its own.
  report_posted_ = false;
  base::WeakPtr<RejectedPromises> alive = weak_factory_.GetWeakPtr();
  // Moved out because listeners can reach `Rejected` and `HandlerAdded`, which change the member
  // lists and would invalidate the iteration.
  std::vector<Record> handled = std::move(handled_);
  handled_.clear();
  for (const Record& record : handled) {
    Fire(record, "rejectionhandled", false);
    // A listener may have removed the frame and this object with it; no member may be touched
    // after that.
    if (!alive) {
      return;
    }
  }
  std::vector<Record> pending = std::move(pending_);
  pending_.clear();
  for (Record& record : pending) {
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handle_scope(isolate);
    // A handler added by an earlier report's listener counts.
    if (record.promise.Get(isolate)->HasHandler()) {
      continue;
    }
    const bool cancelled = Fire(record, "unhandledrejection", true);
    if (!alive) {
      return;
    }
    if (!cancelled) {
      v8::Local<v8::Context> context = record.context.Get(isolate);
      v8::Local<v8::Value> reason = record.reason.Get(isolate);
      int line = 0;
      std::string source = frame_->GetDocumentUrl().spec();
      std::string text;
      {
        v8::Context::Scope context_scope(context);
        // The reason's own text, in its world; a text that throws is
        // left out.
        v8::TryCatch try_catch(isolate);
        text = TextOf(isolate, reason);
        v8::Local<v8::Message> details =
            v8::Exception::CreateMessage(isolate, reason);
        if (!details.IsEmpty() && reason->IsNativeError()) {
          line = details->GetLineNumber(context).FromMaybe(0);
          const std::string name =
              TextOf(isolate, details->GetScriptResourceName());
          // A script without a name has an undefined resource name, which arrives here as the text
          // "undefined".
          if (!name.empty() && name != "undefined") {
            source = name;
          }
        }
      }
      frame_->AddConsoleMessage(ConsoleMessageLevel::kError,
                                "Uncaught (in promise) " + text, line, source);
      if (!alive) {
        return;
      }
    }
    // From here on the record alone no longer keeps the promise or its reason alive; the collector
    // empties these handles.
    record.promise.SetWeak();
    record.reason.SetWeak();
    reported_.push_back(std::move(record));
  }
  // Drops the records whose promises were collected since earlier reports, so the list does not
  // grow with dead entries.
  std::erase_if(reported_,
                [](const Record& record) { return record.promise.IsEmpty(); });
}

bool RejectedPromises::Fire(const Record& record,
                            const char* type,
                            bool cancelable) {
  v8::Isolate* isolate = frame_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = record.context.Get(isolate);
  // False here means "not cancelled", so for an isolated world's rejection `ReportPending` goes on
  // to write the console error without any event.
  if (WebLocalFrame::FrameForContext(context) != frame_ ||
      WebLocalFrame::WorldIdOfContext(context) != kMainWorldId) {
    return false;
  }
  DomWorld* world = DomWorld::From(context);
  if (!world || record.promise.IsEmpty()) {
    return false;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> event_class;
  v8::Local<v8::Object> event;
  v8::Local<v8::Object> init = v8::Object::New(isolate);
  init->Set(context, gin::StringToV8(isolate, "promise"),
            record.promise.Get(isolate))
      .FromMaybe(false);
  // For `rejectionhandled` the reason was held weakly since the first report; once collected, it
  // shows as undefined.
  init->Set(context, gin::StringToV8(isolate, "reason"),
            record.reason.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                                    : record.reason.Get(isolate))
      .FromMaybe(false);
  init->Set(context, gin::StringToV8(isolate, "cancelable"),
            v8::Boolean::New(isolate, cancelable))
      .FromMaybe(false);
  v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, type), init};
  // The class is looked up on the global by name at each call. If it is missing or its constructor
  // throws, no event fires and the rejection counts as not cancelled.
  if (!context->Global()
           ->Get(context, gin::StringToV8(isolate, "PromiseRejectionEvent"))
           .ToLocal(&event_class) ||
      !event_class->IsFunction() ||
      !event_class.As<v8::Function>()
           ->NewInstance(context, 2, argv)
           .ToLocal(&event)) {
    return false;
  }
  return FireAtWindowForWorld(world, event);
}

}  // namespace blink
