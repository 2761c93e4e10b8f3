#ifndef SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_WRAPPER_H_
#define SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <memory>
#include <vector>

#include "platform/gin/wrapper_info.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The process-wide event emitter with no native methods: scripts add and
// emit events on it; native code here never does. Its promise list stays
// empty on this platform. Lives on the UI thread.
class MethodlessEmitterWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // The singleton, made on first use; null before.
  static MethodlessEmitterWrapper* Get();
  static MethodlessEmitterWrapper* GetOrCreate();

  MethodlessEmitterWrapper(const MethodlessEmitterWrapper&) = delete;
  MethodlessEmitterWrapper& operator=(const MethodlessEmitterWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  MethodlessEmitterWrapper();
  ~MethodlessEmitterWrapper() override;

  std::vector<std::unique_ptr<PendingPromise>> pending_promises_;
};

// Sets the singleton's script object (made on first use) on `exports`, in
// the isolate of `context`, the browser's main one.
void InitMethodlessEmitterModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Context> context);

// Links the module into Node.js's bindings; browser process, before Node.js
// starts.
void RegisterMethodlessEmitterModule();

}  // namespace vireo

#endif  // SRC_UI_METHODLESS_EMITTER_METHODLESS_EMITTER_WRAPPER_H_
