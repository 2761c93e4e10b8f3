#ifndef SRC_BRIDGE_JS_ERROR_RAISER_H_
#define SRC_BRIDGE_JS_ERROR_RAISER_H_

#include <v8-isolate.h>

#include <string_view>

namespace vireo {

// Throws script errors from native code. Throws nothing while the isolate is
// terminating execution. On the isolate's thread.
class JsErrorRaiser {
 public:
  // A null `isolate` means the isolate current on the thread.
  explicit JsErrorRaiser(v8::Isolate* isolate = nullptr);

  v8::Isolate* isolate() const;

  // `message` is UTF-8.
  void RaiseError(std::string_view message) const;
  void RaiseTypeError(std::string_view message) const;

 private:
  v8::Isolate* const isolate_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_JS_ERROR_RAISER_H_
