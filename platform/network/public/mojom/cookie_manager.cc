#include "platform/network/public/mojom/cookie_manager.h"

#include <string>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

constexpr FieldDefinition kCookieFields[] = {
    {8, FieldKind::kString},
    {16, FieldKind::kString},
    {24, FieldKind::kString},
    {32, FieldKind::kString},
};
constexpr StructDefinition kCookie{40, kCookieFields, 4};
constexpr FieldDefinition kChangeFields[] = {
    {8, FieldKind::kStruct, false, &kCookie},
    {16, FieldKind::kEnum, false, nullptr, net::kCookieChangeCauseCount},
};
constexpr StructDefinition kChange{24, kChangeFields, 2};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnCookieChange", CookieChangeListener::kOnCookieChangeId, 0, &kChange,
     nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{CookieChangeListener::Name_,
                                                kMethods, 1};

// Writes the change record with `raw_cause` as it is: the receiving side
// validates it.
void WriteChange(mojo::Message* message,
                 const net::CanonicalCookie& cookie,
                 uint32_t raw_cause) {
  mojo::PayloadBuilder builder(&message->payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<uint32_t>(params + 16, raw_cause);
  size_t record = builder.AllocateStruct(40);
  builder.SetPointer(params + 8, record);
  const std::string* texts[] = {&cookie.name, &cookie.value, &cookie.domain,
                                &cookie.path};
  for (size_t i = 0; i < 4; ++i) {
    builder.SetPointer(record + 8 + 8 * i, builder.WriteString(*texts[i]));
  }
}

}  // namespace

// static
const mojo::InterfaceDefinition& CookieChangeListener::Definition_() {
  return kDefinition;
}

void CookieChangeListener::Proxy_::OnCookieChange(
    const net::CookieChangeInfo& change) {
  mojo::Message message = client_->MakeRequest(kOnCookieChangeId, 0);
  WriteChange(&message, change.cookie, static_cast<uint32_t>(change.cause));
  client_->Send(std::move(message));
}

bool CookieChangeListener::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnCookieChangeId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::optional<size_t> record = reader.Follow(8);
  if (!record) {
    return false;
  }
  net::CookieChangeInfo change;
  std::string* texts[] = {&change.cookie.name, &change.cookie.value,
                          &change.cookie.domain, &change.cookie.path};
  for (size_t i = 0; i < 4; ++i) {
    if (!reader.ReadString(*record + 8 + 8 * i, texts[i])) {
      return false;
    }
  }
  change.cause = static_cast<net::CookieChangeCause>(reader.Read<uint32_t>(16));
  impl_->OnCookieChange(change);
  return true;
}

CookieManager::CookieManager() = default;

CookieManager::~CookieManager() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void CookieManager::AddGlobalChangeListener(
    mojo::PendingRemote<CookieChangeListener> listener) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto remote =
      std::make_unique<mojo::Remote<CookieChangeListener>>(std::move(listener));
  listeners_.push_back(std::move(remote));
}

void CookieManager::SendChange(const net::CanonicalCookie& cookie,
                               uint32_t raw_cause) {
  std::erase_if(listeners_,
                [](const auto& remote) { return !remote->is_connected(); });
  for (const auto& remote : listeners_) {
    mojo::EndpointClient* client = remote->endpoint_client();
    mojo::Message message =
        client->MakeRequest(CookieChangeListener::kOnCookieChangeId, 0);
    WriteChange(&message, cookie, raw_cause);
    client->Send(std::move(message));
  }
}

#if defined(VIREO_TESTING)
void CookieManager::DispatchCookieChangeForTesting(
    const net::CookieChangeInfo& change) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  SendChange(change.cookie, static_cast<uint32_t>(change.cause));
}

void CookieManager::DispatchRawCookieChangeForTesting(
    const net::CanonicalCookie& cookie,
    uint32_t raw_cause) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  SendChange(cookie, raw_cause);
}

void CookieManager::DisconnectListenersForTesting() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  listeners_.clear();
}

size_t CookieManager::GlobalListenerCountForTesting() const {
  return listeners_.size();
}
#endif

}  // namespace network::mojom
