#ifndef SRC_NET_PROTOCOL_WRAPPER_H_
#define SRC_NET_PROTOCOL_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/memory/raw_ptr.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/browser/scheme_handler_registry.h"

namespace gin {
class Arguments;
}

namespace vireo {

// How a handler's answers become responses; one per register and
// intercept method (docs/design/protocol-responses.md).
enum ProtocolHandlerKind : uint32_t {
  kBufferHandler = 0,
  kStringHandler = 1,
  kFileHandler = 2,
  kHttpHandler = 3,
  kStreamHandler = 4,
  kFreeHandler = 5,
};

// The protocol object of one session: installs the script's handlers in
// the browser context's registry. Lives on the UI thread.
class ProtocolWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, ProtocolWrapper*>;

  // Both members empty when no wrapper could be made. `registry` is the
  // context's and outlives the object.
  static Created Create(v8::Isolate* isolate, SchemeHandlerRegistry* registry);
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  ProtocolWrapper(const ProtocolWrapper&) = delete;
  ProtocolWrapper& operator=(const ProtocolWrapper&) = delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  explicit ProtocolWrapper(SchemeHandlerRegistry* registry);
  ~ProtocolWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  // Script methods.
  bool RegisterHandler(uint32_t kind, gin::Arguments* args);
  bool UnregisterHandler(gin::Arguments* args);
  bool IsHandlerRegistered(gin::Arguments* args);
  v8::Local<v8::Value> IsSchemeHandled(gin::Arguments* args);
  bool InterceptHandler(uint32_t kind, gin::Arguments* args);
  bool UninterceptHandler(gin::Arguments* args);
  bool IsHandlerIntercepted(gin::Arguments* args);

  raw_ptr<SchemeHandlerRegistry> registry_;
};

// A handler made from a script function; false unless `value` is one.
bool ConvertToSchemeHandlerCallback(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    SchemeHandlerCallback* out);

}  // namespace vireo

#endif  // SRC_NET_PROTOCOL_WRAPPER_H_
