/*
 * Carries host resolution across message pipes in both directions: a request goes out with the
 * pipe of the client that is to be answered, and the answer comes back as a separate call on that
 * client, not as a reply. Each proxy writes a 48-byte structure and its stub reads the same
 * offsets, checking ports, enum values and address text before the implementation is called. A
 * stub returns false for a message it refuses, and the implementation then hears nothing of it.
 * Tables, writers and readers repeat the offsets and have to change together.
 */
#include "platform/network/public/mojom/host_resolver.h"

#include <utility>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/mojo/bindings/payload.h"
#include "platform/mojo/core/message.h"
#include "platform/network/public/mojom/record_internal.h"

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
// Result is at 8, the error info's code at 12 and the flag for present addresses at 16, followed
// by address texts at 24, ports at 32 and aliases at 40.
constexpr StructDefinition kComplete{48, kCompleteFields, 6};
constexpr mojo::MethodDefinition kMethods[] = {
    {"OnComplete", ResolveHostClient::kOnCompleteId, 0, &kComplete, nullptr},
};
constexpr mojo::InterfaceDefinition kDefinition{ResolveHostClient::Name_,
                                                kMethods, 1};

// ResolveHost: client handle at 8, port at 12, whether parameters follow at
// 16, their four values at 20-32, host at 40.
constexpr FieldDefinition kResolveFields[] = {
    {8, FieldKind::kHandle},  {12, FieldKind::kUint32},
    {16, FieldKind::kBool},   {20, FieldKind::kUint32},
    {24, FieldKind::kUint32}, {28, FieldKind::kUint32},
    {32, FieldKind::kUint32}, {40, FieldKind::kString},
};
constexpr StructDefinition kResolve{48, kResolveFields, 8};
constexpr mojo::MethodDefinition kResolverMethods[] = {
    {"ResolveHost", HostResolver::kResolveHostId, 0, &kResolve, nullptr},
};
constexpr mojo::InterfaceDefinition kResolverDefinition{HostResolver::Name_,
                                                        kResolverMethods, 1};

}  // namespace

// static
const mojo::InterfaceDefinition& ResolveHostClient::Definition_() {
  return kDefinition;
}

// static
const mojo::InterfaceDefinition& HostResolver::Definition_() {
  return kResolverDefinition;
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
  // The flag keeps a missing list apart from an empty one, since both send two empty arrays.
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
  // Arrays of different lengths are refused here, because the loop below uses one index for both.
  if (!reader.ReadStringArray(24, &addresses) ||
      !reader.ReadStringArray(32, &ports) ||
      !reader.ReadStringArray(40, &aliases) ||
      addresses.size() != ports.size()) {
    return false;
  }
  std::optional<std::vector<net::IPEndPoint>> endpoints;
  // When the flag is off, the arrays are ignored and the implementation gets no list at all.
  if (reader.ReadBool(16)) {
    endpoints.emplace();
    for (size_t i = 0; i < addresses.size(); ++i) {
      net::IPEndPoint endpoint;
      unsigned port = 0;
      // The port is parsed into a wider type and checked before it is narrowed: "65536" would
      // otherwise turn into port 0. One bad entry refuses the whole message, even if earlier ones
      // were good.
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

void HostResolver::Proxy_::ResolveHost(
    const std::string& host,
    uint16_t port,
    ResolveHostParametersPtr parameters,
    mojo::PendingRemote<ResolveHostClient> client) {
  mojo::Message message = client_->MakeRequest(kResolveHostId, 0);
  mojo::PayloadBuilder builder(&message.payload());
  size_t params = builder.AllocateStruct(48);
  builder.Write<uint32_t>(params + 8,
                          internal::Attach(&message, client.PassPipe()));
  builder.Write<uint32_t>(params + 12, port);
  // Without parameters the four slots at 20 to 32 are not filled in, and the stub does not read
  // them when this flag is off.
  builder.SetBool(params + 16, parameters != nullptr);
  if (parameters) {
    builder.Write<uint32_t>(params + 20,
                            static_cast<uint32_t>(parameters->dns_query_type));
    builder.Write<uint32_t>(params + 24,
                            static_cast<uint32_t>(parameters->source));
    builder.Write<uint32_t>(params + 28,
                            static_cast<uint32_t>(parameters->cache_usage));
    builder.Write<uint32_t>(
        params + 32, static_cast<uint32_t>(parameters->secure_dns_policy));
  }
  builder.SetPointer(params + 40, builder.WriteString(host));
  client_->Send(std::move(message));
}

bool HostResolver::Stub_::Accept(
    mojo::Message* message,
    std::unique_ptr<mojo::MessageResponder> /*responder*/) {
  if (message->name() != kResolveHostId) {
    return false;
  }
  mojo::PayloadReader reader(message->payload());
  // The pipe is taken out before any check, so a message refused below drops it on return and the
  // client's pipe closes.
  mojo::ScopedMessagePipeHandle client =
      internal::Detach(message, reader.Read<uint32_t>(8));
  const uint32_t port = reader.Read<uint32_t>(12);
  std::string host;
  // The port travels in 32 bits, and the limit has to be tested before the cast to 16 bits further
  // down.
  if (!client.is_valid() || port > 65535 || !reader.ReadString(40, &host)) {
    return false;
  }
  ResolveHostParametersPtr parameters;
  if (reader.ReadBool(16)) {
    const uint32_t query_type = reader.Read<uint32_t>(20);
    const uint32_t source = reader.Read<uint32_t>(24);
    const uint32_t cache_usage = reader.Read<uint32_t>(28);
    const uint32_t secure_dns_policy = reader.Read<uint32_t>(32);
    // The enums count up from 0 without gaps, so comparing with the last enumerator is enough:
    // HTTPS is 6, and a query type of 7 is refused. An enumerator added at the end of one of them
    // needs its new last name here, or its value will be turned away.
    if (query_type > static_cast<uint32_t>(net::DnsQueryType::HTTPS) ||
        source >
            static_cast<uint32_t>(ResolveHostParameters::Source::LOCAL_ONLY) ||
        cache_usage > static_cast<uint32_t>(
                          ResolveHostParameters::CacheUsage::DISALLOWED) ||
        secure_dns_policy > static_cast<uint32_t>(SecureDnsPolicy::BOOTSTRAP)) {
      return false;
    }
    // Made only after all four values have passed; with the flag off the pointer stays null, which
    // tells the implementation that no options were given.
    parameters = std::make_unique<ResolveHostParameters>();
    parameters->dns_query_type = static_cast<net::DnsQueryType>(query_type);
    parameters->source = static_cast<ResolveHostParameters::Source>(source);
    parameters->cache_usage =
        static_cast<ResolveHostParameters::CacheUsage>(cache_usage);
    parameters->secure_dns_policy =
        static_cast<SecureDnsPolicy>(secure_dns_policy);
  }
  impl_->ResolveHost(host, static_cast<uint16_t>(port), std::move(parameters),
                     mojo::PendingRemote<ResolveHostClient>(std::move(client)));
  return true;
}

}  // namespace network::mojom
