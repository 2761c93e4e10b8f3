#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PAGE_PERMISSION_SERVICE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PAGE_PERMISSION_SERVICE_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer frame to the browser, channel-associated: the frame's
// page asks for a permission, or how one stands. The browser takes the
// requesting origin and the user's activation from its own frame, never
// from the page. Types are the engine's permission types; statuses the
// engine's (0 granted, 1 denied, 2 ask).
//
//   0 RequestPermission(uint32 type) => (uint32 status)
//   1 QueryPermission(uint32 type) => (uint32 status)
//   2 ReadClipboardText() => (uint32 status, string text)
//   3 WriteClipboardText(string text) => (uint32 status)
//   4 RequestMedia(uint32 audio_type, uint32 video_type)
//       => (uint32 result, string[] devices)
//   5 EnumerateDevices() => (uint32 result, string[] devices)
//   6 ExitFullscreen() => (uint32 status)
//   7 EstimateStorage() => (uint32 status, string text)
//
// A media request takes the engine's stream types; its answer is the
// engine's result and the devices, each "<type>\n<id>\n<name>". The
// machine's devices come in the same form, id and name empty where the
// media check refuses them.
//
// A storage estimate answers the bytes the frame's origin keeps in its
// stores and its quota, as "<usage> <quota>" in decimal (status 1 and no
// text for an origin that keeps nothing, an opaque one).
//
// The clipboard's two ask for their permission first; the text is read
// or written only when it is granted.
class PagePermissionService {
 public:
  static constexpr const char* Name_ = "blink.mojom.PagePermissionService";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kRequestId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.RequestPermission");
  static constexpr uint32_t kQueryId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.QueryPermission");
  static constexpr uint32_t kReadTextId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.ReadClipboardText");
  static constexpr uint32_t kWriteTextId = mojo::HashMethodId(
      "blink.mojom.PagePermissionService.WriteClipboardText");
  static constexpr uint32_t kRequestMediaId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.RequestMedia");
  static constexpr uint32_t kEnumerateDevicesId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.EnumerateDevices");
  static constexpr uint32_t kExitFullscreenId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.ExitFullscreen");
  static constexpr uint32_t kEstimateStorageId =
      mojo::HashMethodId("blink.mojom.PagePermissionService.EstimateStorage");
  static_assert(kEstimateStorageId != kRequestId &&
                kEstimateStorageId != kQueryId &&
                kEstimateStorageId != kReadTextId &&
                kEstimateStorageId != kWriteTextId &&
                kEstimateStorageId != kRequestMediaId &&
                kEstimateStorageId != kEnumerateDevicesId &&
                kEstimateStorageId != kExitFullscreenId);
  static_assert(kEnumerateDevicesId != kExitFullscreenId &&
                kEnumerateDevicesId != kRequestMediaId &&
                kExitFullscreenId != kRequestMediaId);
  static_assert(kRequestMediaId != kRequestId && kRequestMediaId != kQueryId &&
                kRequestMediaId != kReadTextId &&
                kRequestMediaId != kWriteTextId);
  static_assert(kRequestId != kQueryId && kReadTextId != kWriteTextId &&
                kReadTextId != kRequestId && kReadTextId != kQueryId &&
                kWriteTextId != kRequestId && kWriteTextId != kQueryId);

  using StatusCallback = base::OnceCallback<void(uint32_t status)>;
  using MediaCallback =
      base::OnceCallback<void(uint32_t result,
                              const std::vector<std::string>& devices)>;
  using TextCallback =
      base::OnceCallback<void(uint32_t status, const std::string& text)>;

  virtual ~PagePermissionService() = default;

  virtual void RequestPermission(uint32_t type, StatusCallback callback) = 0;
  virtual void QueryPermission(uint32_t type, StatusCallback callback) = 0;
  virtual void ReadClipboardText(TextCallback callback) = 0;
  virtual void WriteClipboardText(const std::string& text,
                                  StatusCallback callback) = 0;
  virtual void RequestMedia(uint32_t audio_type,
                            uint32_t video_type,
                            MediaCallback callback) = 0;
  virtual void EnumerateDevices(MediaCallback callback) = 0;
  virtual void ExitFullscreen(StatusCallback callback) = 0;
  virtual void EstimateStorage(TextCallback callback) = 0;
};

class PagePermissionService::Proxy_ : public PagePermissionService {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void RequestPermission(uint32_t type, StatusCallback callback) override;
  void QueryPermission(uint32_t type, StatusCallback callback) override;
  void ReadClipboardText(TextCallback callback) override;
  void WriteClipboardText(const std::string& text,
                          StatusCallback callback) override;
  void RequestMedia(uint32_t audio_type,
                    uint32_t video_type,
                    MediaCallback callback) override;
  void EnumerateDevices(MediaCallback callback) override;
  void ExitFullscreen(StatusCallback callback) override;
  void EstimateStorage(TextCallback callback) override;

 private:
  void Send(uint32_t method, uint32_t type, StatusCallback callback);
  void SendExpectingText(uint32_t method, TextCallback callback);

  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class PagePermissionService::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(PagePermissionService* impl) : impl_(impl) {}
  PagePermissionService* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  PagePermissionService* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PAGE_PERMISSION_SERVICE_IPC_H_
