#include "platform/network/public/mojom/host_resolver.h"

#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"

namespace network::mojom {
namespace {

using mojo::FieldDefinition;
using mojo::FieldKind;
using mojo::StructDefinition;

// Addresses travel as their literal text and a parallel array of ports.
constexpr FieldDefinition kCompleteFields[] = {
    {8, FieldKind::kUint32},       {12, FieldKind::kUint32},
    {16, FieldKind::kBool},        {24, FieldKind::kStringArray},
    {32, FieldKind::kStringArray}, {40, FieldKind::kStringArray},
};
constexpr StructDefinition kComplete{48, kCompleteFields, 6};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnComplete", ResolveHostClient::kOnCompleteId, 0, &kComplete, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{ResolveHostClient::Name_,
                                                kMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& ResolveHostClient::Definition_() {
  return kDefinition;
}

void ResolveHostClient::Proxy_::OnComplete(
    int32_t result,
    const ResolveErrorInfo& resolve_error_info,
    const std::optional<std::vector<net::IPEndPoint>>& resolved_addresses,
    const std::vector<std::string>& dns_aliases) {
  mojo::Message message = client_->MakeRequest(kOnCompleteId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<int32_t>(params + 8, result);
  builder.Write<int32_t>(params + 12, resolve_error_info.error);
  builder.SetBool(params + 16, resolved_addresses.has_value());
  std::vector<std::string> addresses;
  std::vector<std::string> ports;
  if (resolved_addresses) {
    for (const net::IPEndPoint& endpoint : *resolved_addresses) {
      addresses.push_back(endpoint.address.ToString());
      ports.push_back(base::NumberToString(endpoint.port));
    }
  }
  builder.SetPointer(params + 24, builder.WriteStringArray(addresses));
  builder.SetPointer(params + 32, builder.WriteStringArray(ports));
  builder.SetPointer(params + 40, builder.WriteStringArray(dns_aliases));
  client_->Send(std::move(message));
}

bool ResolveHostClient::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kOnCompleteId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  std::vector<std::string> addresses;
  std::vector<std::string> ports;
  std::vector<std::string> aliases;
  if (!reader.ReadStringArray(24, &addresses) ||
      !reader.ReadStringArray(32, &ports) ||
      !reader.ReadStringArray(40, &aliases) ||
      addresses.size() != ports.size()) {
    return false;
  }
  std::optional<std::vector<net::IPEndPoint>> endpoints;
  if (reader.ReadBool(16)) {
    endpoints.emplace();
    for (size_t i = 0; i < addresses.size(); ++i) {
      net::IPEndPoint endpoint;
      unsigned port = 0;
      if (!endpoint.address.AssignFromIPLiteral(addresses[i]) ||
          !base::StringToUint(ports[i], &port) || port > 65535) {
        return false;
      }
      endpoint.port = static_cast<uint16_t>(port);
      endpoints->push_back(std::move(endpoint));
    }
  }
  ResolveErrorInfo error_info;
  error_info.error = reader.Read<int32_t>(12);
  impl_->OnComplete(reader.Read<int32_t>(8), error_info, endpoints, aliases);
  return true;
}

}  // namespace network::mojom
