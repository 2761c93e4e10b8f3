/*
 * Carries the outcome of a proxy lookup over a message pipe. Proxy_ packs the error, a presence
 * flag and a string into one struct, and Stub_::Accept unpacks them at the same offsets and calls
 * the implementation. The call is one-way, so the responder is ignored. Field table, writer and
 * reader must change together.
 */
#include "platform/network/public/mojom/proxy_lookup_client.h"

#include <string>
#include <utility>

#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// The proxy information travels in its PAC form.
constexpr FieldDefinition kCompleteFields[] = {
    {8, FieldKind::kUint32},
    {12, FieldKind::kBool},
    {16, FieldKind::kString},
};
// 24 bytes are the 8-byte struct header, two 4-byte slots at 8 and 12, and the 8-byte pointer at
// 16.
constexpr StructDefinition kComplete{24, kCompleteFields, 3};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnProxyLookupComplete", ProxyLookupClient::kOnProxyLookupCompleteId, 0,
     &kComplete, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{ProxyLookupClient::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& ProxyLookupClient::Definition_() {
  return kDefinition;
}

void ProxyLookupClient::Proxy_::OnProxyLookupComplete(
    int32_t net_error,
    const std::optional<net::ProxyInfo>& proxy_info) {
  mojo::Message message = client_->MakeRequest(kOnProxyLookupCompleteId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(24);
  builder.Write<int32_t>(params + 8, net_error);
  // The flag, and not the text, tells the receiver whether proxy info was given; the string field
  // is filled either way.
  builder.SetBool(params + 12, proxy_info.has_value());
  builder.SetPointer(params + 16,
                     builder.WriteString(proxy_info ? proxy_info->ToPacString()
                                                    : std::string()));
  client_->Send(std::move(message));
}

bool ProxyLookupClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnProxyLookupCompleteId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::string pac;
  if (!reader.ReadString(16, &pac)) {
    return false;
  }
  std::optional<net::ProxyInfo> info;
  if (reader.ReadBool(12)) {
    // The info is rebuilt from the PAC text alone, so whatever that text does not express is not
    // carried over.
    net::ProxyList list;
    list.SetFromPacString(pac);
    info.emplace();
    info->UseProxyList(list);
  }
  impl_->OnProxyLookupComplete(reader.Read<int32_t>(8), info);
  return true;
}

}  // namespace network::mojom
