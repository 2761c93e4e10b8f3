#ifndef PLATFORM_BLINK_PUBLIC_COMMON_DIALOGS_JAVASCRIPT_DIALOG_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_DIALOGS_JAVASCRIPT_DIALOG_IPC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// Which dialog a page asks for.
enum class JavaScriptDialogType : uint32_t {
  kAlert = 0,
  kConfirm = 1,
  kPrompt = 2,
};
inline constexpr uint32_t kJavaScriptDialogTypeCount = 3;

// From a renderer frame to the browser, over a pipe of its own that the
// frame asks its browser-side broker for: the page's simple dialogs.
//
//   0 RunJavaScriptDialog(JavaScriptDialogType type, string message,
//                         string default_prompt)
//       => (bool success, string user_input)
//
// The page's script waits for the answer (the renderer sends it
// blocking); the browser answers when its dialog ends.
class JavaScriptDialogHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.JavaScriptDialogHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kRunDialogId = mojo::HashMethodId(
      "blink.mojom.JavaScriptDialogHost.RunJavaScriptDialog");

  using RunDialogCallback =
      base::OnceCallback<void(bool success, const std::string& user_input)>;

  virtual ~JavaScriptDialogHost() = default;

  virtual void RunJavaScriptDialog(JavaScriptDialogType type,
                                   const std::string& message,
                                   const std::string& default_prompt,
                                   RunDialogCallback callback) = 0;
  // The blocking form; false when no answer came (the pipe closed).
  virtual bool RunJavaScriptDialog(JavaScriptDialogType type,
                                   const std::string& message,
                                   const std::string& default_prompt,
                                   bool* success,
                                   std::string* user_input);
};

class JavaScriptDialogHost::Proxy_ : public JavaScriptDialogHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void RunJavaScriptDialog(JavaScriptDialogType type,
                           const std::string& message,
                           const std::string& default_prompt,
                           RunDialogCallback callback) override;
  bool RunJavaScriptDialog(JavaScriptDialogType type,
                           const std::string& message,
                           const std::string& default_prompt,
                           bool* success,
                           std::string* user_input) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class JavaScriptDialogHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(JavaScriptDialogHost* impl) : impl_(impl) {}
  JavaScriptDialogHost* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  JavaScriptDialogHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_DIALOGS_JAVASCRIPT_DIALOG_IPC_H_
