#ifndef PLATFORM_BLINK_PUBLIC_COMMON_BADGING_BADGE_SERVICE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_BADGING_BADGE_SERVICE_IPC_H_

#include <cstdint>
#include <memory>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// From a renderer to the browser: a page or worker sets or clears the
// application's badge. The value is a flag (the dot badge, no number) or a
// number; 0 is not a value the renderer may send (clearing is its own
// call).
//
//   0 SetBadge(bool flag, uint64 number)
//   1 ClearBadge()
class BadgeService {
 public:
  static constexpr const char* Name_ = "blink.mojom.BadgeService";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kSetBadgeId =
      mojo::HashMethodId("blink.mojom.BadgeService.SetBadge");
  static constexpr uint32_t kClearBadgeId =
      mojo::HashMethodId("blink.mojom.BadgeService.ClearBadge");
  static_assert(kSetBadgeId != kClearBadgeId);

  // A badge value: the flag, or `number` when `flag` is false.
  struct Value {
    bool flag = true;
    uint64_t number = 0;
  };

  virtual ~BadgeService() = default;
  virtual void SetBadge(const Value& value) = 0;
  virtual void ClearBadge() = 0;
};

class BadgeService::Proxy_ : public BadgeService {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void SetBadge(const Value& value) override;
  void ClearBadge() override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class BadgeService::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(BadgeService* impl) : impl_(impl) {}
  BadgeService* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  BadgeService* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_BADGING_BADGE_SERVICE_IPC_H_
