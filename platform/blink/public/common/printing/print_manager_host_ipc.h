#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// Print parameters as they cross: the document cookie that names the
// print, and the parameters as `print_to_pdf::EncodeParams` writes them
// (none for a print that will not happen).
struct PrintParams {
  int32_t document_cookie = 0;
  std::vector<std::string> fields;
};

// From a renderer frame to the browser: the frame's print helper asks for
// settings and to be printed (`window.print()`). The browser prints the
// frame's contents as its print manager decides; the page does not wait,
// since printing lays the page out in this same renderer.
//
//   0 ScriptedPrint(int32 cookie) => (PrintParams params)
//   1 GetDefaultPrintSettings() => (PrintParams params)
//   2 SetupScriptedPrintPreview() => ()
//   3 ShowScriptedPrintPreview(bool source_is_modifiable)
//   4 RequestPrintPreview(bool is_modifiable, bool has_selection)
//   5 CheckForCancel(int32 preview_ui_id, int32 request_id) => (bool cancel)
class PrintManagerHost {
 public:
  static constexpr const char* Name_ = "blink.mojom.PrintManagerHost";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kScriptedPrintId =
      mojo::HashMethodId("blink.mojom.PrintManagerHost.ScriptedPrint");
  static constexpr uint32_t kGetDefaultPrintSettingsId = mojo::HashMethodId(
      "blink.mojom.PrintManagerHost.GetDefaultPrintSettings");
  static constexpr uint32_t kSetupScriptedPrintPreviewId = mojo::HashMethodId(
      "blink.mojom.PrintManagerHost.SetupScriptedPrintPreview");
  static constexpr uint32_t kShowScriptedPrintPreviewId = mojo::HashMethodId(
      "blink.mojom.PrintManagerHost.ShowScriptedPrintPreview");
  static constexpr uint32_t kRequestPrintPreviewId =
      mojo::HashMethodId("blink.mojom.PrintManagerHost.RequestPrintPreview");
  static constexpr uint32_t kCheckForCancelId =
      mojo::HashMethodId("blink.mojom.PrintManagerHost.CheckForCancel");

  using PrintParamsCallback = base::OnceCallback<void(const PrintParams&)>;
  using SetupScriptedPrintPreviewCallback = base::OnceCallback<void()>;
  using CheckForCancelCallback = base::OnceCallback<void(bool)>;

  virtual ~PrintManagerHost() = default;
  virtual void ScriptedPrint(int32_t cookie, PrintParamsCallback callback) = 0;
  virtual void GetDefaultPrintSettings(PrintParamsCallback callback) = 0;
  virtual void SetupScriptedPrintPreview(
      SetupScriptedPrintPreviewCallback callback) = 0;
  virtual void ShowScriptedPrintPreview(bool source_is_modifiable) = 0;
  virtual void RequestPrintPreview(bool is_modifiable, bool has_selection) = 0;
  virtual void CheckForCancel(int32_t preview_ui_id,
                              int32_t request_id,
                              CheckForCancelCallback callback) = 0;
};

class PrintManagerHost::Proxy_ : public PrintManagerHost {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void ScriptedPrint(int32_t cookie, PrintParamsCallback callback) override;
  void GetDefaultPrintSettings(PrintParamsCallback callback) override;
  void SetupScriptedPrintPreview(
      SetupScriptedPrintPreviewCallback callback) override;
  void ShowScriptedPrintPreview(bool source_is_modifiable) override;
  void RequestPrintPreview(bool is_modifiable, bool has_selection) override;
  void CheckForCancel(int32_t preview_ui_id,
                      int32_t request_id,
                      CheckForCancelCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class PrintManagerHost::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(PrintManagerHost* impl) : impl_(impl) {}
  PrintManagerHost* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  PrintManagerHost* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PRINTING_PRINT_MANAGER_HOST_IPC_H_
