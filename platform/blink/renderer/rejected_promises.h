#ifndef PLATFORM_BLINK_RENDERER_REJECTED_PROMISES_H_
#define PLATFORM_BLINK_RENDERER_REJECTED_PROMISES_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>

#include <vector>

#include "platform/base/memory/weak_ptr.h"

namespace blink {

class WebLocalFrame;

// The promises of a frame's worlds rejected with no handler. Once the
// task that rejected them is over (its microtasks too), each one still
// unhandled fires a cancelable `unhandledrejection` PromiseRejectionEvent
// at the window (the main world's listeners; an isolated world's go to
// the console alone) and, unless cancelled, reaches the console as an
// error. A handler added later fires `rejectionhandled`. Lives with its
// frame, on its thread.
class RejectedPromises {
 public:
  explicit RejectedPromises(WebLocalFrame* frame);
  RejectedPromises(const RejectedPromises&) = delete;
  RejectedPromises& operator=(const RejectedPromises&) = delete;
  ~RejectedPromises();

  // Makes the isolate tell the frames of its rejections; again is harmless.
  static void WatchIsolate(v8::Isolate* isolate);
  // The document's contexts go: what they rejected is forgotten.
  void Reset();

 private:
  struct Record {
    Record();
    Record(Record&&);
    Record& operator=(Record&&);
    ~Record();
    v8::Global<v8::Context> context;
    v8::Global<v8::Promise> promise;
    v8::Global<v8::Value> reason;
  };

  static void OnPromiseReject(v8::PromiseRejectMessage message);
  void Rejected(v8::Local<v8::Context> context,
                v8::Local<v8::Promise> promise,
                v8::Local<v8::Value> reason);
  void HandlerAdded(v8::Local<v8::Context> context,
                    v8::Local<v8::Promise> promise);
  void PostReport();
  void ReportPending();
  // Fires `type` at the window of the record's world (its main one only);
  // true when a listener cancelled it.
  bool Fire(const Record& record, const char* type, bool cancelable);

  WebLocalFrame* const frame_;  // Owns this.
  std::vector<Record> pending_;
  // Reported as unhandled; held weakly, so that a handler added later is
  // told of and a collected promise is forgotten.
  std::vector<Record> reported_;
  std::vector<Record> handled_;
  bool report_posted_ = false;
  base::WeakPtrFactory<RejectedPromises> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_REJECTED_PROMISES_H_
