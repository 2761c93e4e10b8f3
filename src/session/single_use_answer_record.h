#ifndef SRC_SESSION_SINGLE_USE_ANSWER_RECORD_H_
#define SRC_SESSION_SINGLE_USE_ANSWER_RECORD_H_

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask-queue.h>

#include <atomic>
#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/gin/arguments.h"
#include "src/bridge/method_binding.h"

namespace vireo {

// The state behind an answer function handed to a script hook: the
// engine's waiting callback, run by the first call whose argument converts.
// Later calls do nothing. A function collected before it answered gives the
// fallback answer, posted to the thread it was made on: a request is never
// left waiting for ever. Made and answered on the isolate's thread.
template <typename T>
class SingleUseAnswerRecord {
 public:
  using Callback = base::OnceCallback<void(T)>;
  // Reads the answer from the call; false leaves the record open.
  using Reader = bool (*)(gin::Arguments* args, T* out);

  SingleUseAnswerRecord(Callback callback, T fallback)
      : callback_(std::move(callback)),
        fallback_(std::move(fallback)),
        runner_(base::SequencedTaskRunner::GetCurrentDefault()) {}
  SingleUseAnswerRecord(const SingleUseAnswerRecord&) = delete;
  SingleUseAnswerRecord& operator=(const SingleUseAnswerRecord&) = delete;
  ~SingleUseAnswerRecord() {
    if (answered_.exchange(true) || !callback_) {
      return;
    }
    // Collection runs inside the garbage collector: the answer waits for
    // a task of its own.
    if (runner_) {
      runner_->PostTask(FROM_HERE, base::BindOnce(std::move(callback_),
                                                  std::move(fallback_)));
    }
  }

  // A script function over a new record; in the current context.
  static v8::Local<v8::Function> Wrap(v8::Isolate* isolate,
                                      Callback callback,
                                      T fallback,
                                      Reader reader) {
    auto record = std::make_shared<SingleUseAnswerRecord<T>>(
        std::move(callback), std::move(fallback));
    return CreateFunctionFromNativeCallback(
        isolate, base::BindRepeating(
                     [](const std::shared_ptr<SingleUseAnswerRecord<T>>& record,
                        Reader reader,
                        gin::Arguments* args) { record->Answer(args, reader); },
                     std::move(record), reader));
  }

  void Answer(gin::Arguments* args, Reader reader) {
    T value{};
    if (!reader(args, &value)) {
      return;
    }
    if (answered_.exchange(true) || !callback_) {
      return;
    }
    v8::Isolate* isolate = args->isolate();
    v8::MicrotasksScope microtasks(
        isolate, isolate->GetCurrentContext()->GetMicrotaskQueue(),
        v8::MicrotasksScope::kRunMicrotasks);
    std::move(callback_).Run(std::move(value));
  }

 private:
  std::atomic<bool> answered_{false};
  Callback callback_;
  T fallback_;
  scoped_refptr<base::SequencedTaskRunner> runner_;
};

}  // namespace vireo

#endif  // SRC_SESSION_SINGLE_USE_ANSWER_RECORD_H_
