#ifndef SRC_COMMON_MOJOM_WEB_CONTENTS_HELPER_IPC_H_
#define SRC_COMMON_MOJOM_WEB_CONTENTS_HELPER_IPC_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"
#include "src/common/mojom/interface_names.h"

namespace vireo::mojom {

// The one permission kind a frame asks about, and the engine's statuses.
enum class HelperPermissionKind : uint32_t { kDefault = 0 };
enum class HelperPermissionStatus : uint32_t {
  kGranted = 0,
  kDenied = 1,
  kAsk = 2,
};

// A frame's 128-bit token: high half, then low half. All zero is no token.
using FrameToken = std::array<uint64_t, 2>;

// From a renderer frame to the browser; channel-associated.
//
//   0 NotifyFirstLayout()
//   1 ApplyTransientZoom(double level)
//   2 [Sync] SyncQuery(HelperPermissionKind kind, FrameToken token)
//       => (HelperPermissionStatus status)
//   3 [Sync] CheckSpelling(string word, bool want_suggestions)
//       => (bool correct, array<string> suggestions)
//   4 CheckWords(array<string> words) => (array<string> misspelled)
//
// `CheckWords` judges a text's distinct words in one request and answers
// the rejected ones, in order; their suggestions are asked one word at a
// time, when someone wants them.
class WebContentsHelperIpc {
 public:
  static constexpr const char* Name_ = kWebContentsHelperIpcName;
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kNotifyFirstLayoutId =
      mojo::HashMethodId("vireo.mojom.WebContentsHelperIpc.NotifyFirstLayout");
  static constexpr uint32_t kApplyTransientZoomId =
      mojo::HashMethodId("vireo.mojom.WebContentsHelperIpc.ApplyTransientZoom");
  static constexpr uint32_t kSyncQueryId =
      mojo::HashMethodId("vireo.mojom.WebContentsHelperIpc.SyncQuery");
  static constexpr uint32_t kCheckSpellingId =
      mojo::HashMethodId("vireo.mojom.WebContentsHelperIpc.CheckSpelling");
  static constexpr uint32_t kCheckWordsId =
      mojo::HashMethodId("vireo.mojom.WebContentsHelperIpc.CheckWords");
  static_assert(kNotifyFirstLayoutId != kApplyTransientZoomId &&
                kNotifyFirstLayoutId != kSyncQueryId &&
                kApplyTransientZoomId != kSyncQueryId &&
                kCheckSpellingId != kNotifyFirstLayoutId &&
                kCheckSpellingId != kApplyTransientZoomId &&
                kCheckSpellingId != kSyncQueryId &&
                kCheckWordsId != kNotifyFirstLayoutId &&
                kCheckWordsId != kApplyTransientZoomId &&
                kCheckWordsId != kSyncQueryId &&
                kCheckWordsId != kCheckSpellingId);

  using SyncQueryCallback = base::OnceCallback<void(HelperPermissionStatus)>;
  using CheckSpellingCallback =
      base::OnceCallback<void(bool correct,
                              std::vector<std::string> suggestions)>;
  using CheckWordsCallback =
      base::OnceCallback<void(std::vector<std::string> misspelled)>;

  virtual ~WebContentsHelperIpc() = default;

  virtual void NotifyFirstLayout() = 0;
  virtual void ApplyTransientZoom(double level) = 0;
  virtual void SyncQuery(HelperPermissionKind kind,
                         const FrameToken& token,
                         SyncQueryCallback callback) = 0;
  // The blocking form, a proxy's only; `status` is untouched on false.
  virtual bool SyncQuery(HelperPermissionKind kind,
                         const FrameToken& token,
                         HelperPermissionStatus* status);
  // One word of a frame's text, against the frame's session's spell
  // checker.
  virtual void CheckSpelling(const std::string& word,
                             bool want_suggestions,
                             CheckSpellingCallback callback) = 0;
  // The blocking form, a proxy's only; the outputs are untouched on false.
  virtual bool CheckSpelling(const std::string& word,
                             bool want_suggestions,
                             bool* correct,
                             std::vector<std::string>* suggestions);
  virtual void CheckWords(const std::vector<std::string>& words,
                          CheckWordsCallback callback) = 0;
};

class WebContentsHelperIpc::Proxy_ : public WebContentsHelperIpc {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void NotifyFirstLayout() override;
  void ApplyTransientZoom(double level) override;
  void SyncQuery(HelperPermissionKind kind,
                 const FrameToken& token,
                 SyncQueryCallback callback) override;
  bool SyncQuery(HelperPermissionKind kind,
                 const FrameToken& token,
                 HelperPermissionStatus* status) override;
  void CheckSpelling(const std::string& word,
                     bool want_suggestions,
                     CheckSpellingCallback callback) override;
  bool CheckSpelling(const std::string& word,
                     bool want_suggestions,
                     bool* correct,
                     std::vector<std::string>* suggestions) override;
  void CheckWords(const std::vector<std::string>& words,
                  CheckWordsCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class WebContentsHelperIpc::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(WebContentsHelperIpc* impl) : impl_(impl) {}
  WebContentsHelperIpc* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  WebContentsHelperIpc* const impl_;  // Outlives the stub's bindings.
};

}  // namespace vireo::mojom

#endif  // SRC_COMMON_MOJOM_WEB_CONTENTS_HELPER_IPC_H_
