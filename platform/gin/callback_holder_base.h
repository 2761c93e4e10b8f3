#ifndef PLATFORM_GIN_CALLBACK_HOLDER_BASE_H_
#define PLATFORM_GIN_CALLBACK_HOLDER_BASE_H_

#include <v8-external.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-weak-callback-info.h>

#include "platform/gin/per_isolate_data.h"

namespace gin {

// Base of the native objects that back a function template's data: a weak
// `v8::External` points at the holder. The holder lives as long as that
// external, and never past its isolate: before disposal the external is
// reset, after it the holder is deleted. Lives on the isolate's thread.
class CallbackHolderBase {
 public:
  CallbackHolderBase(const CallbackHolderBase&) = delete;
  CallbackHolderBase& operator=(const CallbackHolderBase&) = delete;

  // The external for the template's data; empty once it was reset.
  v8::Local<v8::External> GetHandle(v8::Isolate* isolate);

 protected:
  // Needs the isolate's `PerIsolateData`.
  explicit CallbackHolderBase(v8::Isolate* isolate);
  virtual ~CallbackHolderBase();

 private:
  class DisposeObserver : public IsolateDisposeObserver {
   public:
    DisposeObserver(PerIsolateData* per_isolate_data,
                    CallbackHolderBase* holder);
    ~DisposeObserver() override;

    void OnIsolateWillDispose() override;
    void OnIsolateDisposed() override;

   private:
    PerIsolateData* per_isolate_data_;  // Outlives the holder.
    CallbackHolderBase* holder_;        // Owns this observer.
  };

  static void FirstWeakCallback(
      const v8::WeakCallbackInfo<CallbackHolderBase>& data);
  static void SecondWeakCallback(
      const v8::WeakCallbackInfo<CallbackHolderBase>& data);

  v8::Global<v8::External> external_;
  DisposeObserver dispose_observer_;
};

}  // namespace gin

#endif  // PLATFORM_GIN_CALLBACK_HOLDER_BASE_H_
